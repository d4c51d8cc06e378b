"""Benchmark of the worker script's alignment: a script of N words against the words a
recogniser would give for it (a few dropped, changed or added), at 10k, 20k and 30k
words (30k is about three hours of speech).

    python3 bench/worker_alignment_bench.py [--repeat N] [--sizes 10000,20000,30000]
"""

import argparse
import importlib.util
import os
import random
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORKER = os.path.join(HERE, "..", "src", "transcribe", "whisper_worker.py")

module_source = importlib.util.spec_from_file_location("whisper_worker", WORKER)
worker = importlib.util.module_from_spec(module_source)
module_source.loader.exec_module(worker)

SYLLABLES = ["ка", "ро", "ві", "на", "ле", "сто", "мир", "да", "ну", "бе", "ти", "зо", "пра", "гу", "ша", "ль"]


def vocabulary(rng, size):
    words = set()
    while len(words) < size:
        words.add("".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 4))))
    return sorted(words)


def make_case(word_count, seed=7):
    rng = random.Random(seed)
    vocab = vocabulary(rng, 3000)
    lines = []
    script_words = []
    while len(script_words) < word_count:
        if rng.random() < 0.05:
            heading = [rng.choice(vocab).capitalize() for _ in range(rng.randint(2, 5))]
            lines.append(" ".join(heading))
            script_words.extend(heading)
            continue
        sentences = []
        for _ in range(rng.randint(1, 4)):
            sentence = [rng.choice(vocab) for _ in range(rng.randint(5, 15))]
            script_words.extend(sentence)
            sentences.append(" ".join(sentence).capitalize() + rng.choice([".", "!", "?", "…"]))
        lines.append(" ".join(sentences))
    script = "\n".join(lines)

    recognised = []
    t = 0.0
    for word in script_words:
        roll = rng.random()
        if roll < 0.04:
            continue
        if roll < 0.10:
            word = rng.choice(vocab)
        elif roll < 0.12:
            recognised.append({"word": " " + rng.choice(vocab), "start": t, "end": t + 0.2})
            t += 0.25
        recognised.append({"word": " " + word, "start": t, "end": t + 0.3})
        t += rng.uniform(0.25, 0.5)
    return script, recognised


def run(script, words):
    units = worker.units_of(script)
    starts, matched, total = worker.align(units, words)
    worker.stamped_script(script, units, starts)
    return matched, total, len(units)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--sizes", default="10000,20000,30000")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    print(f"{'words':>8} {'units':>6} {'matched':>8} {'best s':>8} {'s/kword':>8}")
    previous = None
    for size in sizes:
        script, words = make_case(size)
        best = None
        for _ in range(args.repeat):
            begin = time.perf_counter()
            matched, total, units = run(script, words)
            elapsed = time.perf_counter() - begin
            best = elapsed if best is None else min(best, elapsed)
        growth = "" if previous is None else f"  x{best / previous[1]:.2f} for x{size / previous[0]:.1f} words"
        print(f"{size:>8} {units:>6} {matched / total:>8.1%} {best:>8.3f} {best / size * 1000:>8.4f}{growth}")
        previous = (size, best)


if __name__ == "__main__":
    main()
