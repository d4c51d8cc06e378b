#!/usr/bin/env python3
"""Memory of a long render in the real window: a 5-minute 1080p30 project of 100 photo-like
1920 × 1080 pictures over speech-like sound, with the default zoom and crossfades and subtitles
on, rendered through the render module while the web process's resident memory is read once a
second. Prints the growth from the 15th second to the end by the least-squares trend of those
samples against the limit of 64 MiB, the peak, the render's pace, the delays of the key presses
and clicks sent meanwhile, and the stored file's frames and key frames.

With --long the project is 3 hours of 2,700 pictures over a 3-hour sound, of which the first
5 minutes are rendered: the same figures, for a project whose size the work per frame must not follow.

    bench/render/render_memory.py [--long] [build/bin/morvane]"""
import os
import sys
import tempfile

import render_bench as bench

SECONDS = int(os.environ.get("BENCH_SECONDS", 300))
GROWTH_LIMIT_MIB = 64
AFTER = 15
INPUT_AIM_MS = 100


def main():
    args = [arg for arg in sys.argv[1:] if not arg.startswith("--")]
    long = "--long" in sys.argv
    program = os.path.abspath(args[0] if args else "build/bin/morvane")
    pictures, length = (2700, 3 * 3600) if long else (100, SECONDS)
    with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
        code = bench.render_module(home)
        with bench.window_test.window_session(program, home) as driver:
            api_path, channels, names, files = bench.make_video(driver, home, pictures, length, distinct=100)
            data = bench.project(files, names, length)
            account, watch = bench.render_watched(driver, driver.env, code, api_path, data, SECONDS)
        report(account, watch, channels)


def report(account, watch, channels):
    if account["error"]:
        raise RuntimeError(f"the render failed: {account['error']}")
    samples = watch.samples
    growth = bench.trend_growth(samples, AFTER) / bench.MIB
    peak = max(size for _, size in samples) / bench.MIB
    first = next((size for t, size in samples if t >= AFTER), samples[0][1]) / bench.MIB
    seconds = (account["ended"] - account["started"]) / 1000
    frames = account["timings"]["frames"]
    print(f"render of {SECONDS} s at {bench.FPS} frames/s: {frames} frames in {seconds:.1f} s, "
          f"{frames / seconds:.1f} frames/s ({frames / seconds / bench.FPS:.2f} × real time)")
    print(f"web process memory: {first:.0f} MiB at {AFTER} s, peak {peak:.0f} MiB, {len(samples)} samples")
    print(bench.ratio_line(f"growth from {AFTER} s to the end by the trend", growth, GROWTH_LIMIT_MIB, " MiB", at_least=False))
    for line in bench.responsiveness_lines(account, watch, INPUT_AIM_MS):
        print(line)
    path = bench.window_test.find_file(channels, account["result"]["name"] + ".mp4")
    figures = bench.file_figures(path)
    print(f"stored file: {figures['frames']} of {SECONDS * bench.FPS} frames, key frames every "
          f"{figures['keys'][1] - figures['keys'][0] if len(figures['keys']) > 1 else 0:.2f} s")
    print("samples:", " ".join(f"{t:.0f}:{size / bench.MIB:.0f}" for t, size in samples))


if __name__ == "__main__":
    main()
