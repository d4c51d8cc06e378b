#!/usr/bin/env python3
"""Opening the editor in the real window: the main thread's work from the click on the editor's
step until the project is drawn (timeline, preview and panels), on a 3-hour video with 2,700
pictures, the first time (the editor's module is loaded then too) and again after a switch to
another step; and, after opening a video with 500 pictures, the longest task of the main
thread while its thumbnails, lengths and peaks load (30 seconds). Work is the CPU time of the
web process's main thread (scripts, style, layout and paint alike), read from the system before
the click and once the project's first frame is shown; waiting for the backend's answers is not
work. A long task is how late a timer due every 20 ms runs.

    bench/preview/opening.py [build/bin/morvane] [--runs N]

Limits: at most 100 ms of work to open (beyond reading the files, which is waiting here), and
no task longer than 200 ms after opening."""
import sys
import tempfile
import time
from pathlib import Path

import editor_project as project

OPEN_LIMIT_MS = 100
TASK_LIMIT_MS = 200
WATCH_SECONDS = 30

OPEN_EDITOR = """return (async () => {
    const began = performance.now();
    document.getElementById('tab-editor').click();
    // Looked for in the editor's panel only: a look over the whole page, whose pictures step holds
    // tens of thousands of elements, at every change would be work of its own counted in the figure.
    const panel = document.getElementById('panel-editor');
    const ready = () => panel.querySelector('[data-editor]') && !panel.querySelector('[data-project-loading]')
        && panel.querySelector('[data-clip]');
    if (!ready()) await new Promise((done) => {
        const observer = new MutationObserver(() => {
            if (!ready()) return;
            observer.disconnect();
            done();
        });
        observer.observe(panel, { childList: true, subtree: true, attributes: true });
    });
    // The frame that shows it.
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    return { began, ready: performance.now() };
})()"""

LEAVE_EDITOR = """document.getElementById('tab-title').click();
    return new Promise((done) => setTimeout(done, 1000));"""


def open_once(driver, clock):
    """The main thread's work to open the editor, and the page's times of the click and of the frame."""
    driver.run(project.WATCH_START)
    before = clock.ms()
    times = driver.run(OPEN_EDITOR)
    return clock.ms() - before, times


def report(label, ms, limit):
    print(f"{label}: {ms:.0f} ms, limit {limit} ms, ratio {ms / limit:.3f}", flush=True)


def main():
    program, args = project.bench_arguments(("--runs", int, 1))
    for run in range(args.runs):
        with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
            long_path = project.make_project(home, "1. Three hours", 3 * 3600)
            many_path = project.make_project(home, "2. Five hundred", 500 * project.SCENE_SECONDS)
            with project.editor_window(program, home) as driver:
                project.open_video(driver, long_path)
                clock = project.MainThreadClock()
                for label in ("first opening", "opened again"):
                    work, times = open_once(driver, clock)
                    late = driver.run(project.WATCH_STOP)
                    report(f"3-hour project, {label}", work, OPEN_LIMIT_MS)
                    print(f"  ({times['ready'] - times['began']:.0f} ms until shown; longest task "
                          f"{max((length for _, length in late), default=0):.0f} ms)")
                    driver.run(LEAVE_EDITOR)
                    time.sleep(5)
            with project.editor_window(program, home) as driver:
                project.open_video(driver, many_path)
                clock = project.MainThreadClock()
                work, times = open_once(driver, clock)
                before = clock.ms()
                time.sleep(WATCH_SECONDS)
                busy = clock.ms() - before
                late = driver.run(project.WATCH_STOP)
                report("500 pictures, opening", work, OPEN_LIMIT_MS)
                report(f"500 pictures, longest task in the {WATCH_SECONDS} s after opening",
                       project.longest_after(late, times["ready"]), TASK_LIMIT_MS)
                print(f"  (main thread busy {busy:.0f} ms of those {WATCH_SECONDS} s)")


if __name__ == "__main__":
    sys.exit(main())
