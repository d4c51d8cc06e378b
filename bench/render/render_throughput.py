#!/usr/bin/env python3
"""A 20-second 1080p30 render in the real window, of six photo-like 1920 × 1080 pictures over
speech-like sound with the default zoom and crossfades and subtitles on, measured four ways:
- speed: frames per second against real time and against the web view's raw H.264 encoder in the
  same page and run, with the render's own encoder settings, fed frames of the same kind of
  picture made before its clock starts; beside them the time per frame of drawing, taking the
  frame, waiting for the encoder and the upload;
- quality: the stored file's video bitrate against the bitrate the render asks (Mediabunny's high
  quality), and the mean PSNR of 10 frames spread over the file against the export stage's own
  frames for the same times, both in the file's 4:2:0 format;
- responsiveness: real key presses and clicks sent every half second while frames are made, and
  how long until their handlers ran and the next frame was drawn; the longest the page's thread was held;
  both while frames are made (the figure aimed at) and, apart, while the encoders are set up;
- the stored file's frames and key frames.
With --busy every core is kept busy by a process of the benchmark's own throughout, the raw
encoder's run included. With --keep DIR the sampled frames of the file and of the stage are kept
there as PNG files, to look at the texts side by side.

    bench/render/render_throughput.py [--busy] [--keep DIR] [build/bin/morvane]"""
import os
import sys
import tempfile

import render_bench as bench

SECONDS = 20
PICTURES = 6
SAMPLES = 10
REAL_TIME_AIM = 1
RAW_ENCODER_AIM = 0.8
PSNR_AIM = 38
INPUT_AIM_MS = 100


def options():
    args = sys.argv[1:]
    keep = None
    if "--keep" in args:
        at = args.index("--keep")
        keep = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    busy = "--busy" in args
    rest = [arg for arg in args if not arg.startswith("--")]
    return os.path.abspath(rest[0] if rest else "build/bin/morvane"), busy, keep


def main():
    program, busy, keep = options()
    with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
        code = bench.render_module(home)
        with bench.window_test.window_session(program, home) as driver:
            driver.run(bench.RECORD_CONFIG)
            api_path, channels, names, files = bench.make_video(driver, home, PICTURES, SECONDS)
            data = bench.project(files, names, SECONDS)
            with bench.busy_cores(busy):
                account, watch = bench.render_watched(driver, driver.env, code, api_path, data, SECONDS)
                if account["error"]:
                    raise RuntimeError(f"the render failed: {account['error']}")
                raw = driver.run(bench.RAW_ENCODER, files[names[0]]["url"], SECONDS * bench.FPS, bench.FPS)
            path = bench.window_test.find_file(channels, account["result"]["name"] + ".mp4")
            total = SECONDS * bench.FPS
            sampled = [round((k + 0.5) * total / SAMPLES) for k in range(SAMPLES)]
            stage = driver.run(bench.STAGE_FRAMES, data, [n / bench.FPS for n in sampled])
            quality = compare(path, sampled, stage, os.path.join(home, "frames"), keep)
        report(account, watch, raw, path, quality, busy)


def compare(path, sampled, stage, folder, keep):
    """PSNR of each sampled frame of the file against the stage's frame for the same time."""
    os.makedirs(folder)
    matrix = bench.file_figures(path)["matrix"]
    results = []
    for n, frame in zip(sampled, stage):
        reference = os.path.join(folder, f"stage-{n:04d}.png")
        bench.decode_png(frame, reference)
        results.append((n, *bench.frame_psnr(path, n, reference, matrix)))
        if keep:
            os.makedirs(keep, exist_ok=True)
            bench.run("ffmpeg", "-v", "error", "-y", "-i", path, "-vf", f"select='eq(n\\,{n})'", "-frames:v", "1",
                      os.path.join(keep, f"file-{n:04d}.png"))
            bench.shutil.copy(reference, keep)
    return results


def report(account, watch, raw, path, quality, busy):
    timings = account["timings"]
    count = timings["frames"]
    fps = count * 1000 / (account["ended"] - account["started"])
    load = " with every core busy" if busy else ""

    def per_frame(part):
        return f"{timings.get(part, 0) / count:.1f} ms"
    # Drawing and taking the frames run in the frame workers, beside the page's own parts.
    rest = 1000 / fps - sum(timings.get(part, 0) for part in ("encoding", "audio", "waiting")) / count
    print(f"render 1080p{bench.FPS} in the real window{load}: {fps:.1f} frames/s over {count} frames; per frame: "
          f"in the frame workers drawing {per_frame('drawing')} and taking the frame {per_frame('capture')}; on the "
          f"page waiting for the encoder {per_frame('encoding')}, upload {per_frame('upload')} ({timings['bytes'] / 1e6:.1f} "
          f"MB, beside the encoding), sound {per_frame('audio')}, waiting for the frame workers {per_frame('waiting')}; "
          f"the rest of a frame's {1000 / fps:.1f} ms (set-up and finishing spread over it) {rest:.1f} ms")
    longest = timings.get("longest") or {}
    print("  the longest one frame took: " + ", ".join(f"{part} {ms:.0f} ms" for part, ms in longest.items()))
    config = raw["config"]
    print(f"raw encoder{load} ({config['codec']}, {config['bitrate']} bit/s, frames made beforehand): "
          f"{raw['fps']:.1f} frames/s, {raw['kept']}/{SECONDS * bench.FPS} frames out"
          + (f", failed: {raw['failure']}" if raw["failure"] else ""))
    print(bench.ratio_line("against real time", fps / bench.FPS, REAL_TIME_AIM, "×"))
    print(bench.ratio_line("against the raw encoder", fps / raw["fps"], RAW_ENCODER_AIM, "×"))

    figures = bench.file_figures(path)
    asked = timings.get("bitrate") or 0
    share = figures["bitrate"] / asked if asked else 0
    print(f"video bitrate: {figures['bitrate'] / 1e6:.2f} Mbit/s in the file ({figures['profile']}, {figures['matrix']}) "
          f"against {asked / 1e6:.2f} Mbit/s asked: {share:.2f} of it, aim within 0.5 to 2, "
          f"ratio {max(share / 2, 0.5 / share) if share else float('inf'):.3f}")
    mean = sum(q[2] for q in quality) / len(quality)
    print(bench.ratio_line(f"mean PSNR of {len(quality)} frames against the stage", mean, PSNR_AIM, " dB"))
    print("  per frame (frame: Y, all planes): " + ", ".join(f"{n}: {y:.1f}, {a:.1f}" for n, y, a in quality))

    for line in bench.responsiveness_lines(account, watch, INPUT_AIM_MS):
        print(line)
    keys = figures["keys"]
    print(f"stored file: {figures['frames']} of {SECONDS * bench.FPS} frames; key frames at "
          f"{', '.join(f'{k:g}' for k in keys[:8])}{' …' if len(keys) > 8 else ''}")


if __name__ == "__main__":
    main()
