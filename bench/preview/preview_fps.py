#!/usr/bin/env python3
"""The editor's preview while the clock plays, in the real window: frames per second the page
draws (animation frames, each of which draws the preview's stage) over 6 seconds of playing
(after a first second left out), on a
3-hour project with 2,700 pictures (from its start and from its middle, reached by a real click
on the timeline's ruler) beside the same stage with 10 pictures. Also counted: the frames that
came later than a 30 frames/s pace allows, the renderer the preview chose, and the pace of the
same page while the clock stands (what the machine allows at the time: on a busy machine both
fall).

    bench/preview/preview_fps.py [build/bin/morvane] [--runs N]

Limits: at least 30 frames/s with 2,700 pictures, and at least 0.8 of the 10-picture figure."""
import sys
import tempfile
import time

import editor_project as project

FPS_LIMIT = 30
SAME_STAGE_LIMIT = 0.8
PLAY_SECONDS = 6

PLAY = """return (async (seconds) => {
    const button = (names) => document.querySelector(names.map((name) => `[aria-label="${name}"]`).join(','));
    button(['Play', 'Відтворити']).click();
    // The first second starts the sound and is left out: the figure is the steady pace.
    await new Promise((done) => setTimeout(done, 1000));
    const gaps = [];
    let frames = 0;
    const began = await new Promise((done) => requestAnimationFrame(done));
    let last = began;
    await new Promise((done) => {
        const tick = (now) => {
            gaps.push(now - last);
            last = now;
            frames += 1;
            if (now - began < seconds * 1000) requestAnimationFrame(tick);
            else done();
        };
        requestAnimationFrame(tick);
    });
    button(['Pause', 'Пауза']).click();
    const canvas = document.querySelector('[data-preview] canvas');
    return { fps: frames * 1000 / (last - began), late: gaps.filter((gap) => gap > 1000 / 30 + 2).length,
             longest: Math.max(...gaps), renderer: canvas.getContext('2d') ? 'canvas' : 'webgl' };
})(...arguments)"""

IDLE = """return (async (seconds) => {
    let frames = 0;
    const began = await new Promise((done) => requestAnimationFrame(done));
    let last = began;
    while (last - began < seconds * 1000) {
        last = await new Promise((done) => requestAnimationFrame(done));
        frames += 1;
    }
    return frames * 1000 / (last - began);
})(...arguments)"""

# Where the ruler shows `time`, in the page, with the timeline scrolled to it.
RULER_POINT = """return (async (time) => {
    const scroller = document.querySelector('[data-timeline-scroller]');
    scroller.scrollIntoView({ block: 'end' });
    const zoom = Number(document.querySelector('input[type=range][max="200"]').value);
    scroller.scrollLeft = time * zoom - 200;
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const content = document.querySelector('[data-timeline-content]').getBoundingClientRect();
    const ruler = document.querySelector('[data-row=ruler]').getBoundingClientRect();
    return { x: Math.round(content.left + time * zoom), y: Math.round(ruler.top + ruler.height / 2) };
})(...arguments)"""

TO_TOP = """window.scrollTo(0, 0);
    return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));"""


def seek(driver, seconds):
    """A real click on the ruler, as the user moves the playhead."""
    point = driver.run(RULER_POINT, seconds)
    project.click_at(driver, point["x"], point["y"])
    driver.run(TO_TOP)


def playing(driver, path, positions):
    project.open_video(driver, path, "editor")
    project.wait_editor_ready(driver)
    results = []
    for position in positions:
        if position:
            seek(driver, position)
        # The pictures of the moment and the ones ahead arrive first.
        time.sleep(3)
        idle = driver.run(IDLE, 3)
        results.append({**driver.run(PLAY, PLAY_SECONDS), "idle": idle})
    return results


def show(label, result):
    print(f"{label}: {result['fps']:.1f} frames/s, {result['late']} frames later than 30 frames/s allows, "
          f"longest frame {result['longest']:.0f} ms, on {result['renderer']} "
          f"(clock standing: {result['idle']:.1f} frames/s)", flush=True)


def main():
    program, args = project.bench_arguments(("--runs", int, 1))
    for run in range(args.runs):
        with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
            long_path = project.make_project(home, "1. Three hours", 3 * 3600)
            short_path = project.make_project(home, "2. Ten pictures", 10 * project.SCENE_SECONDS)
            with project.editor_window(program, home) as driver:
                [short] = playing(driver, short_path, [0])
                start, middle = playing(driver, long_path, [0, 5400])
            show("10 pictures, from the start", short)
            show("2,700 pictures, from the start", start)
            show("2,700 pictures, from 1:30:00", middle)
            for label, result in (("start", start), ("middle", middle)):
                fps = result["fps"]
                print(f"2,700 pictures ({label}): {fps:.1f} frames/s, limit >= {FPS_LIMIT}, ratio {FPS_LIMIT / fps:.3f}")
                same = fps / short["fps"]
                print(f"2,700 pictures ({label}) against 10 pictures: {same:.2f}, limit >= {SAME_STAGE_LIMIT}, "
                      f"ratio {SAME_STAGE_LIMIT / same:.3f}")


if __name__ == "__main__":
    sys.exit(main())
