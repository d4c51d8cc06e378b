#!/usr/bin/env python3
"""Render throughput at 1080p30 in the real window: a 10-second project (pictures under motion
with crossfades, and a tone) rendered through the render module into the video folder, against
the web view's raw H.264 encoder on the same machine with the render's own encoder settings, fed
frames of the same pictures made beforehand. Prints the time per frame of drawing, frame capture, encoding
and upload, the ratios against the aims (at least real time, at least 0.8 of the raw encoder) and
how many frames the stored file holds.

    bench/render/render_throughput.py [build/bin/morvane]"""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "host"))
import window_test  # noqa: E402  (the Xvfb and WebDriver helpers of the window tests)

SECONDS = 10
FPS = 30
PICTURES = 5
REAL_TIME_AIM = 1
RAW_ENCODER_AIM = 0.8

# Notes the encoder settings the render chooses, for the raw encoder to use the same.
RECORD_CONFIG = """VideoEncoder.prototype.configure = ((configure) => function (config) {
    window.renderEncoderConfig = { ...config };
    return configure.call(this, config);
})(VideoEncoder.prototype.configure);"""

# The raw encoder: frames of a picture zooming as the render zooms it, made from a canvas before
# the clock starts (this web view's encoder turns frames made from buffers into garbage), fed
# with the render's own encoder settings.
RAW_ENCODER = """return (async (url, frames, fps) => {
    const width = 1920, height = 1080, distinct = 20;
    const canvas = document.createElement('canvas');
    canvas.width = width; canvas.height = height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    const bitmap = await createImageBitmap(await (await fetch(url)).blob());
    const ready = [];
    for (let i = 0; i < distinct; i++) {
        const s = 1 + 0.1 * i / (2 * fps);
        context.drawImage(bitmap, -width * (s - 1) / 2, -height * (s - 1) / 2, width * s, height * s);
        ready.push(new VideoFrame(canvas, { timestamp: 0 }));
    }
    bitmap.close();
    // Back and forth through them, so that the picture keeps zooming slowly in or out.
    const at = (i) => { const k = i % (2 * distinct - 2); return k < distinct ? k : 2 * distinct - 2 - k; };
    let kept = 0, failure = null;
    const encoder = new VideoEncoder({ output: () => kept++, error: (error) => { failure = String(error); } });
    encoder.configure(window.renderEncoderConfig);
    const began = performance.now();
    for (let i = 0; i < frames; i++) {
        const frame = new VideoFrame(ready[at(i)], { timestamp: Math.round(i * 1e6 / fps), duration: Math.round(1e6 / fps) });
        encoder.encode(frame, { keyFrame: i % (2 * fps) === 0 });
        frame.close();
        while (encoder.encodeQueueSize > 2) await new Promise((done) => encoder.addEventListener('dequeue', done, { once: true }));
    }
    await encoder.flush();
    encoder.close();
    for (const frame of ready) frame.close();
    return { fps: frames * 1000 / (performance.now() - began), kept, failure, config: window.renderEncoderConfig };
})(...arguments)"""


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin/morvane")
    with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
        code = window_test.render_module(os.path.join(home, "render-module"))
        # One picture per scene, named by its start as the gallery ties pictures to scenes.
        step = SECONDS // PICTURES
        scenes = [{"number": i + 1, "key": f"00-{step * i:02d}", "start": f"00:{step * i:02d}",
                   "end": f"00:{step * (i + 1):02d}", "duration": step, "text": f"Scene {i + 1}."} for i in range(PICTURES)]
        uploads = {f"{scene['key']}.png": ("images", window_test.picture(i)) for i, scene in enumerate(scenes)}
        uploads["tone.wav"] = ("audio", window_test.wav_tone(SECONDS, 440))
        clips = [window_test.media_clip(f"p{i}", "image", "main", name, i * step, step)
                 for i, name in enumerate(uploads) if name.endswith(".png")]
        clips.append(window_test.media_clip("t", "audio", "audio", "tone.wav", 0, SECONDS))
        look = {**window_test.STILL_SCENE, "transitions": {"enabled": True, "type": "crossfade", "duration": 0.5},
                 "motion": {"enabled": True, "mode": "alternate", "amount": 0.1, "smooth": True}}
        with window_test.window_session(program, home) as driver:
            driver.run(RECORD_CONFIG)
            result, path = window_test.render_in_window(driver, code, os.path.join(home, "channels"), uploads, clips,
                                                        SECONDS, FPS, look, scenes)
            if "error" in result:
                raise RuntimeError(f"the render failed: {result['error']}")
            first = min((file["name"], file["url"]) for file in result["files"] if file["kind"] == "image")
            raw = driver.run(RAW_ENCODER, first[1], SECONDS * FPS, FPS)
            frames = count_frames(path)
    report(result, raw, frames)


def count_frames(path):
    probed = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                             "stream=nb_read_frames", "-of", "json", path], capture_output=True, check=True, text=True)
    return int(json.loads(probed.stdout)["streams"][0]["nb_read_frames"])


def report(result, raw, frames):
    timings = result["timings"]
    count = timings["frames"]
    fps = count * 1000 / result["ms"]

    def per_frame(part):
        return f"{timings[part] / count:.1f} ms"
    print(f"render 1080p{FPS} in the real window: {fps:.1f} frames/s over {count} frames; per frame: "
          f"drawing {per_frame('drawing')}, capture {per_frame('capture')}, encoding {per_frame('encoding')}, "
          f"upload {per_frame('upload')} ({timings['bytes'] / 1e6:.1f} MB, beside the encoding), audio {per_frame('audio')}")
    config = raw["config"]
    print(f"raw encoder ({config['codec']}, {config['bitrate']} bit/s {config['bitrateMode']}, frames of the same pictures "
          f"made beforehand): {raw['fps']:.1f} frames/s, {raw['kept']}/{SECONDS * FPS} frames out"
          + (f", failed: {raw['failure']}" if raw["failure"] else ""))
    print(f"against real time: {fps / FPS:.2f}, aim >= {REAL_TIME_AIM}, ratio {REAL_TIME_AIM * FPS / fps:.3f}")
    print(f"against the raw encoder: {fps / raw['fps']:.2f}, aim >= {RAW_ENCODER_AIM}, ratio {RAW_ENCODER_AIM * raw['fps'] / fps:.3f}")
    print(f"frames in the stored file: {frames} of {SECONDS * FPS}")


if __name__ == "__main__":
    main()
