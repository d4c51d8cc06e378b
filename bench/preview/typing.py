#!/usr/bin/env python3
"""Typing in a long text in the real window: for a 100,000-character transcript (the audio
step) and script (the script step), the time from each real key press to the end of the frame
that shows its character, beside a bare text area of the same size holding the same text in the
same page. The two are typed in turns of a few keys each (the bare area shown only in its own),
so that a machine whose load changes weighs on both alike. The first key of each turn is left
out (it pays for the change of field), and the very first keystroke of a field is reported apart
(it can pay for work done once). The page's main-thread time per key is shown beside, counted
over each turn and the pause after it: the page's own work, what it does once the typing stops
included, which a busy machine stretches far less than it stretches the times.

Both ends are read on the wall clock, which this process and the page share: a key's time starts
when this process hands the press to the X server (XTest, one key at a time), so the time the
key waits behind the page's earlier work counts too; it ends in a task queued from the next
animation frame after its input event, which runs once that frame's drawing is done, read as
`performance.timeOrigin + performance.now()`. Neither the key event's `timeStamp` nor the
frame's own time is used: in this web view neither is on `performance.now()`'s base (a key's
stamp came out up to 18 ms after its own handler had run).

    bench/preview/typing.py [build/bin/morvane] [--keys N]

Limit: each field's median and 90th percentile at most 1.5 times the bare text area's."""
import argparse
import ctypes
import statistics
import sys
import tempfile
import time

import editor_project as project

LIMIT = 1.5
TURNS = 4
# Past the pause after which the page takes up what was typed.
SETTLE_MS = 1500
# Room is left for the keys typed: a field at its 100,000-character limit takes no more.
TEXT_LENGTH = 100_000 - 200
KEY_DELAY_MS = 120

WATCH = """return ((selector) => {
    const field = document.querySelector(selector);
    const watch = { shown: [] };
    const typed = () => requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => watch.shown.push(performance.timeOrigin + performance.now());
        channel.port2.postMessage(null);
    });
    window.typingWatch?.stop();
    document.addEventListener('input', typed, true);
    watch.stop = () => {
        document.removeEventListener('input', typed, true);
        return watch.shown;
    };
    window.typingWatch = watch;
    field.scrollIntoView({ block: 'center' });
    const box = field.getBoundingClientRect();
    return [box.left + box.width / 2, box.top + Math.min(box.height / 2, 20)];
})(...arguments)"""

PAGE_CLOCK = "return performance.timeOrigin + performance.now()"


class Keyboard:
    """Key presses sent straight to the X server, each stamped on the wall clock as it goes."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the X display {display}")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.x11.XCloseDisplay(self.display)

    def press(self, key):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(key.encode()))
        sent = time.time() * 1000
        for down in (1, 0):
            self.xtest.XTestFakeKeyEvent(self.display, code, down, 0)
            self.x11.XSync(self.display, 0)
        return sent


def check_shared_clock(driver):
    """The page's wall clock read between two readings of ours, in the tightest of a few tries:
    a page whose clock is on another base fails here rather than giving wrong figures."""
    before, page, after = min(((time.time() * 1000, driver.run(PAGE_CLOCK), time.time() * 1000) for _ in range(5)),
                              key=lambda reading: reading[2] - reading[0])
    if not before - 2 <= page <= after + 2:
        raise RuntimeError(f"the page's clock is {page - (before + after) / 2:.0f} ms off this process's")


# A bare text area of the same size and text, in place of the page's field, hidden until its turn.
BARE = """return ((selector) => {
    const field = document.querySelector(selector);
    const bare = document.createElement('textarea');
    bare.id = 'bare-field';
    const box = field.getBoundingClientRect();
    bare.style.cssText = `position: fixed; left: ${box.left}px; top: ${box.top}px; width: ${box.width}px;` +
        ` height: ${box.height}px; z-index: 1000; display: none`;
    bare.value = field.value;
    document.body.append(bare);
    return '#bare-field';
})(...arguments)"""

# Resolves once the page has gone a second without a task longer than 100 ms (it has finished
# opening the video), or after 20 seconds on a machine too busy for that.
QUIET = """return new Promise(done => {
    const start = performance.now();
    let last = start, since = start;
    const beat = () => {
        const now = performance.now();
        if (now - last > 100) since = now;
        last = now;
        if (now - since >= 1000 || now - start > 20000) done(now - start);
        else setTimeout(beat, 10);
    };
    setTimeout(beat, 10);
})"""

SHOW_BARE = """document.querySelector('#bare-field').style.display = arguments[0] ? '' : 'none';
    return new Promise(done => requestAnimationFrame(() => setTimeout(done, 300)))"""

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
    sent = []
    with Keyboard(driver.env["DISPLAY"]) as keyboard:
        start = time.monotonic()
        for i in range(keys):
            time.sleep(max(0.0, start + i * KEY_DELAY_MS / 1000 - time.monotonic()))
            sent.append(keyboard.press("a"))
    # On a busy machine the page can be seconds behind the keys.
    project.wait_for(driver, f"return window.typingWatch.shown.length >= {keys}")
    driver.run("return new Promise(done => setTimeout(done, 500))")
    shown = driver.run("return window.typingWatch.stop()")
    if len(shown) != len(sent):
        raise RuntimeError(f"{len(sent)} keys were pressed and {len(shown)} were typed in {selector}")
    return [end - begin for begin, end in zip(sent, shown)]


def figures(times):
    ordered = sorted(times)
    return statistics.median(ordered), ordered[int(0.9 * (len(ordered) - 1))]


def type_in_turns(driver, selector, keys):
    """The field's and the bare area's times (each turn's first key left out), their first
    keystrokes, and the page's main-thread milliseconds per key in each."""
    bare = driver.run(BARE, selector)
    clock = project.MainThreadClock()
    times, first, cpu = {selector: [], bare: []}, {}, {selector: 0.0, bare: 0.0}
    for turn in range(TURNS):
        for target in (selector, bare):
            driver.run(SHOW_BARE, target == bare)
            before = clock.ms()
            typed = type_into(driver, target, keys // TURNS)
            # What the page does once the typing stops is the field's too, and is done before the next turn.
            driver.run(f"return new Promise(done => setTimeout(done, {SETTLE_MS}))")
            cpu[target] += clock.ms() - before
            first.setdefault(target, typed[0])
            times[target] += typed[1:]
    per_key = {target: cpu[target] / (keys // TURNS * TURNS) for target in cpu}
    return [(times[target], first[target], per_key[target]) for target in (selector, bare)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/bin/morvane")
    parser.add_argument("--keys", type=int, default=40, help=f"{2 * TURNS} to 200")
    args = parser.parse_args()
    if not 2 * TURNS <= args.keys <= 200:
        parser.error(f"--keys takes {2 * TURNS} to 200")
    program = project.program_path([None, args.program])
    with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
        path = project.make_project(home, "1. Typing", 120, script=long_script(), transcript=long_transcript())
        for tab, selector in (("audio", "textarea[name=transcript]"), ("script", "textarea[name=script]")):
            with project.editor_window(program, home) as driver:
                project.open_video(driver, path, tab)
                project.wait_for(driver, f"return document.querySelector('{selector}')?.value.length > 0")
                check_shared_clock(driver)
                driver.run(QUIET)
                (field, first, cpu), (bare, bare_first, bare_cpu) = type_in_turns(driver, selector, args.keys)
            (median, p90), (bare_median, bare_p90) = figures(field), figures(bare)
            print(f"{tab} field ({len(field)} keys): first {first:.0f} ms, median {median:.1f} ms, "
                  f"90th percentile {p90:.1f} ms, main thread {cpu:.1f} ms a key; bare text area: first "
                  f"{bare_first:.0f} ms, median {bare_median:.1f} ms, 90th percentile {bare_p90:.1f} ms, "
                  f"main thread {bare_cpu:.1f} ms a key")
            print(f"  median: ratio to the bare area {median / bare_median:.2f}, limit {LIMIT}, "
                  f"ratio {median / bare_median / LIMIT:.3f}")
            print(f"  90th percentile: ratio to the bare area {p90 / bare_p90:.2f}, limit {LIMIT}, "
                  f"ratio {p90 / bare_p90 / LIMIT:.3f}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
