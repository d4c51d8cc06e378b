#!/usr/bin/env python3
"""Typing in a long text in the real window: for a 100,000-character transcript (the audio
step) and script (the script step), the time from each real key press (xdotool, through the X
server) to the end of the frame that shows its character, beside a bare text area holding the
same text in the same page, typed the same way right after. A keystroke's time runs from its
key event's time stamp to a task queued from the next animation frame, which runs once that
frame's drawing is done. The first keystroke is reported apart (it can pay for work done once).

    bench/preview/typing.py [build/bin/morvane] [--keys N]

Limit: each field's median and 90th percentile at most 1.5 times the bare text area's."""
import argparse
import statistics
import sys
import tempfile

import editor_project as project

LIMIT = 1.5
# Room is left for the keys typed: a field at its 100,000-character limit takes no more.
TEXT_LENGTH = 100_000 - 200
KEY_DELAY_MS = 120

WATCH = """return ((selector) => {
    const field = document.querySelector(selector);
    const watch = { times: [], pressed: 0 };
    const pressed = (event) => { watch.pressed = event.timeStamp; };
    const typed = () => {
        const start = watch.pressed;
        requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => watch.times.push(performance.now() - start);
            channel.port2.postMessage(null);
        });
    };
    window.typingWatch?.stop();
    document.addEventListener('keydown', pressed, true);
    document.addEventListener('input', typed, true);
    watch.stop = () => {
        document.removeEventListener('keydown', pressed, true);
        document.removeEventListener('input', typed, true);
        return watch.times;
    };
    window.typingWatch = watch;
    field.scrollIntoView({ block: 'center' });
    const box = field.getBoundingClientRect();
    return [box.left + box.width / 2, box.top + Math.min(box.height / 2, 20)];
})(...arguments)"""

# A bare text area of the same size and text, in place of the page's field.
BARE = """return ((selector) => {
    const field = document.querySelector(selector);
    const bare = document.createElement('textarea');
    bare.id = 'bare-field';
    const box = field.getBoundingClientRect();
    bare.style.cssText = `position: fixed; left: ${box.left}px; top: ${box.top}px; width: ${box.width}px;` +
        ` height: ${box.height}px; z-index: 1000`;
    bare.value = field.value;
    document.body.append(bare);
    return '#bare-field';
})(...arguments)"""

CARET_AT_END = """const field = document.querySelector(arguments[0]);
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
    return field.value.length"""


def long_transcript():
    lines, i = [], 0
    while sum(map(len, lines)) + len(lines) * 2 < TEXT_LENGTH:
        lines.append(f"[{project.time_code(i * 4)}] Речення номер {i + 1}, у якому говориться про щось важливе.")
        i += 1
    return "\r\n".join(lines)[:TEXT_LENGTH]


def long_script():
    words = "Це довгий сценарій відео, написаний для перевірки швидкості введення тексту. "
    return (words * (TEXT_LENGTH // len(words) + 1))[:TEXT_LENGTH]


def type_into(driver, selector, keys):
    x, y = driver.run(WATCH, selector)
    project.click_at(driver, x, y)
    driver.run(CARET_AT_END, selector)
    project.xdotool(driver, "type", "--delay", KEY_DELAY_MS, "a" * keys)
    driver.run("return new Promise(done => setTimeout(done, 1000))")
    return driver.run("return window.typingWatch.stop()")


def figures(times):
    ordered = sorted(times[1:])
    return statistics.median(ordered), ordered[int(0.9 * (len(ordered) - 1))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/bin/morvane")
    parser.add_argument("--keys", type=int, default=40, help="at most 200")
    args = parser.parse_args()
    program = project.program_path([None, args.program])
    with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
        path = project.make_project(home, "1. Typing", 120, script=long_script(), transcript=long_transcript())
        for tab, selector in (("audio", "textarea[name=transcript]"), ("script", "textarea[name=script]")):
            with project.editor_window(program, home) as driver:
                project.open_video(driver, path, tab)
                project.wait_for(driver, f"return document.querySelector('{selector}')?.value.length > 0")
                field = type_into(driver, selector, args.keys)
                bare = type_into(driver, driver.run(BARE, selector), args.keys)
            if len(field) < 2 or len(bare) < 2:
                raise RuntimeError(f"the {tab} step's keystrokes were not seen ({len(field)}, {len(bare)})")
            (median, p90), (bare_median, bare_p90) = figures(field), figures(bare)
            print(f"{tab} field ({len(field)} keys): first {field[0]:.0f} ms, median {median:.1f} ms, "
                  f"90th percentile {p90:.1f} ms; bare text area: first {bare[0]:.0f} ms, "
                  f"median {bare_median:.1f} ms, 90th percentile {bare_p90:.1f} ms")
            print(f"  median: ratio to the bare area {median / bare_median:.2f}, limit {LIMIT}, "
                  f"ratio {median / bare_median / LIMIT:.3f}")
            print(f"  90th percentile: ratio to the bare area {p90 / bare_p90:.2f}, limit {LIMIT}, "
                  f"ratio {p90 / bare_p90 / LIMIT:.3f}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
