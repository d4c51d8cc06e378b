"""Morvane's speech-recognition worker.

Reads one JSON object of parameters on standard input, recognises the WAV file with
faster-whisper, matches the recognised words with the script's words and answers the
script with a time stamp before every sentence and heading. Every answer is one JSON
object per line on standard output.
"""

import difflib
import json
import os
import re
import site
import sys
import wave

SENTENCE_END = re.compile(r"[.!?\u2026]+[\"\u00bb\u201d'\u2019)\]]*\s+(?=\S)")
INITIAL_END = re.compile(r"(?:^|\s)([^\W\d_])\.\s*$")
WORD = re.compile(r"[^\W_]+(?:['\u2019\u02bc`-][^\W_]+)*")

JOINERS = str.maketrans("", "", "'\u2019\u02bc`-")
REQUIRED = ("audio", "script", "model", "modelsDir")


class WorkerError(Exception):
    """A known failure; its text is the error code the program translates."""


def emit(**fields):
    print(json.dumps(fields, ensure_ascii=False), flush=True)


def add_cuda_dlls():
    """Makes NVIDIA's libraries from the environment visible to the recognition engine.

    The dynamic loader reads LD_LIBRARY_PATH only when a process starts, so the program
    already starts the worker with these folders on it; they are added here for anything
    the worker starts in turn.
    """
    found = []
    for base in site.getsitepackages():
        root = os.path.join(base, "nvidia")
        if not os.path.isdir(root):
            continue
        for entry in sorted(os.listdir(root)):
            lib = os.path.join(root, entry, "lib")
            if os.path.isdir(lib):
                found.append(lib)
    current = [p for p in os.environ.get("LD_LIBRARY_PATH", "").split(os.pathsep) if p]
    missing = [p for p in found if p not in current]
    if missing:
        os.environ["LD_LIBRARY_PATH"] = os.pathsep.join(missing + current)


def norm(word):
    return word.lower().replace("ё", "е").replace("ґ", "г").translate(JOINERS)


def tokens(text):
    return [norm(match.group(0)) for match in WORD.finditer(text)]


def key(token):
    # Only the beginning is compared, so another ending or grammatical case still matches.
    return token[:5]


def units_of(script):
    """The sentences and headings: (position of the first character, tokens)."""
    units = []
    line_start = 0
    for line in script.split("\n"):
        first = len(line) - len(line.lstrip())
        if first < len(line):
            starts = [first]
            for match in SENTENCE_END.finditer(line, first):
                initial = INITIAL_END.search(line[starts[-1] : match.end()])
                if initial and initial.group(1).isupper():
                    continue
                starts.append(match.end())
            ends = starts[1:] + [len(line)]
            for begin, end in zip(starts, ends):
                units.append((line_start + begin, tokens(line[begin:end])))
        line_start += len(line) + 1
    return units


def align(units, words):
    """The start time of every unit, the matched script tokens, all script tokens."""
    script_keys = [key(token) for _, unit_tokens in units for token in unit_tokens]
    audio_keys = []
    audio_times = []
    for word in words:
        for token in tokens(word["word"]):
            audio_keys.append(key(token))
            audio_times.append(word["start"])

    times = [None] * len(script_keys)
    matched = 0
    matcher = difflib.SequenceMatcher(None, script_keys, audio_keys, autojunk=False)
    for block in matcher.get_matching_blocks():
        for i in range(block.size):
            times[block.a + i] = audio_times[block.b + i]
        matched += block.size

    if len(words) <= 1:
        average = 0.35
    else:
        average = (words[-1]["end"] - words[0]["start"]) / max(1, len(audio_keys))
        average = min(0.8, max(0.15, average))

    starts = [None] * len(units)
    offset = 0
    for index, (_, unit_tokens) in enumerate(units):
        for j in range(len(unit_tokens)):
            if times[offset + j] is not None:
                starts[index] = max(0.0, times[offset + j] - j * average)
                break
        offset += len(unit_tokens)

    def weight(index):
        return max(1, len(units[index][1]))

    count = len(units)
    i = 0
    while i < count:
        if starts[i] is not None:
            i += 1
            continue
        end = i
        while end < count and starts[end] is None:
            end += 1
        if i > 0:
            before = starts[i - 1]
            acc = weight(i - 1)
        else:
            before = words[0]["start"] if words else 0.0
            acc = 0
        total = acc + sum(weight(k) for k in range(i, end))
        after = starts[end] if end < count else before + total * average
        total = max(1, total)
        for k in range(i, end):
            starts[k] = before + (after - before) * acc / total
            acc += weight(k)
        i = end

    for index in range(1, count):
        if starts[index] < starts[index - 1]:
            starts[index] = starts[index - 1]
    return starts, matched, len(script_keys)


def stamp(seconds):
    tenths_total = round(max(0.0, seconds) * 10)
    tenths = tenths_total % 10
    whole = tenths_total // 10
    hours, rest = divmod(whole, 3600)
    minutes, secs = divmod(rest, 60)
    if hours:
        return f"[{hours}:{minutes:02d}:{secs:02d}.{tenths}]"
    return f"[{minutes:02d}:{secs:02d}.{tenths}]"


def stamped_script(script, units, starts):
    parts = []
    previous = 0
    for (position, _), start in zip(units, starts):
        parts.append(script[previous:position])
        parts.append(stamp(start) + " ")
        previous = position
    parts.append(script[previous:])
    return "".join(parts)


def load_wav(path):
    """The audio as mono 32-bit floating-point samples at 16,000 Hz."""
    import numpy as np

    with wave.open(path, "rb") as reader:
        channels = reader.getnchannels()
        width = reader.getsampwidth()
        rate = reader.getframerate()
        frames = reader.readframes(reader.getnframes())
    if width != 2:
        raise WorkerError("wav_not_16bit")
    samples = np.frombuffer(frames, dtype="<i2").astype(np.float32) / 32768.0
    if channels > 1:
        samples = samples[: len(samples) - len(samples) % channels].reshape(-1, channels).mean(axis=1)
    if rate != 16000 and samples.size > 0:
        k = max(1, round(rate / 16000))
        if k > 1:
            samples = np.convolve(samples, np.ones(k) / k, mode="same")
        n = samples.size
        target = n * 16000 // rate
        samples = np.interp(np.linspace(0, n - 1, target), np.arange(n), samples)
    return samples.astype(np.float32)


def transcribe(params):
    """The recognised words ({word, start, end}) and the device they came from."""
    device = params.get("device") or "auto"
    if device == "auto":
        try:
            import ctranslate2

            device = "cuda" if ctranslate2.get_cuda_device_count() > 0 else "cpu"
        except Exception:
            device = "cpu"
    compute_type = "float16" if device == "cuda" else "int8"

    emit(stage="model", model=params["model"], device=device)
    from faster_whisper import WhisperModel

    model = WhisperModel(params["model"], device=device, compute_type=compute_type, download_root=params["modelsDir"])
    emit(stage="transcribe", device=device)

    audio = load_wav(params["audio"])
    # The script is never given as a prompt: the model then wrote the prompt back instead
    # of recognising the first window.
    segments, info = model.transcribe(
        audio,
        language=params.get("language") or None,
        word_timestamps=True,
        vad_filter=True,
        beam_size=5,
        condition_on_previous_text=False,
        initial_prompt=None,
    )
    duration = info.duration
    words = []
    for segment in segments:
        for word in segment.words or []:
            words.append({"word": word.word, "start": word.start, "end": word.end})
        if duration:
            emit(progress=min(1.0, segment.end / duration))
    return words, device


def main():
    try:
        params = json.loads(sys.stdin.buffer.read().decode("utf-8"))
        for name in REQUIRED:
            params[name]
        add_cuda_dlls()
        words, device = transcribe(params)
        emit(stage="align")
        script = params["script"].replace("\r\n", "\n")
        units = units_of(script)
        if not units:
            raise WorkerError("empty_script")
        if not words:
            raise WorkerError("no_words")
        starts, matched, total = align(units, words)
        emit(
            result=stamped_script(script, units, starts),
            device=device,
            matched=matched,
            total=total,
            sentences=len(units),
        )
    except WorkerError as error:
        emit(error_code=str(error))
        return 1
    except Exception as error:
        emit(error=f"{type(error).__name__}: {error}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
