#!/usr/bin/env python3
"""How a 1080p frame gets from a canvas into the web view's H.264 encoder, in the real window:
frames per second through the encoder for each way of taking the frame, beside the raw encoder
fed from I420 buffers. The export takes the fastest way that loses no frame; the aim is at
least 0.8 of the raw encoder's rate and at least real time at 30 frames per second.

    bench/render/frame_capture.py [build/bin/morvane]"""
import json
import os
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "host"))
import window_test  # noqa: E402  (the Xvfb and WebDriver helpers of the window tests)

FRAMES = 60

SCRIPT = """return (async (frames) => {
  const width = 1920, height = 1080;
  const picture = new OffscreenCanvas(64, 36);
  const paint = picture.getContext('2d');
  paint.fillStyle = 'red'; paint.fillRect(0, 0, 32, 36); paint.fillStyle = 'blue'; paint.fillRect(32, 0, 32, 36);
  const bitmap = await createImageBitmap(picture);
  async function run(path) {
    const canvas = document.createElement('canvas');
    canvas.width = width; canvas.height = height;
    const context = canvas.getContext('2d', { willReadFrequently: path !== 'gpu canvas' });
    const buffer = new Uint8Array(width * height * 3 / 2);
    let kept = 0;
    const encoder = new VideoEncoder({ output: () => kept++, error: (e) => console.error(e) });
    encoder.configure({ codec: 'avc1.640028', width, height, bitrate: 8000000, framerate: 30 });
    let drawing = 0, capture = 0;
    const began = performance.now();
    for (let i = 0; i < frames; i++) {
      const t0 = performance.now();
      const timestamp = Math.round(i * 1e6 / 30);
      let frame;
      if (path === 'raw I420') {
        buffer.fill(i * 7, 0, width * height);
        frame = new VideoFrame(buffer, { format: 'I420', codedWidth: width, codedHeight: height, timestamp });
      } else {
        const s = 1 + i / 400;
        context.globalAlpha = 1;
        context.drawImage(bitmap, -width * (s - 1) / 2, -height * (s - 1) / 2, width * s, height * s);
        context.globalAlpha = 0.5; context.fillStyle = 'green'; context.fillRect(0, 0, 400 + i, 300);
        drawing += performance.now() - t0;
        const t1 = performance.now();
        frame = path === 'read pixels'
          ? new VideoFrame(context.getImageData(0, 0, width, height).data, { format: 'RGBA', codedWidth: width, codedHeight: height, timestamp })
          : new VideoFrame(canvas, { timestamp });
        capture += performance.now() - t1;
      }
      encoder.encode(frame, { keyFrame: i % 60 === 0 });
      frame.close();
      while (encoder.encodeQueueSize > 2) await new Promise((done) => setTimeout(done, 1));
    }
    await encoder.flush();
    encoder.close();
    return { path, fps: frames * 1000 / (performance.now() - began), drawing: drawing / frames, capture: capture / frames, kept };
  }
  const results = [];
  for (const path of ['raw I420', 'memory canvas', 'read pixels', 'gpu canvas']) results.push(await run(path));
  return results;
})(arguments[0])"""


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin/morvane")
    with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home:
        env = window_test.isolated_env(home)
        xvfb, env["DISPLAY"] = window_test.start_xvfb(env)
        with open(os.path.join(home, "driver.log"), "w") as log:
            driver = window_test.WebDriver(env, log)
            try:
                driver.start(program)
                window_test.open_page(driver)
                results = driver.run(SCRIPT, FRAMES)
            finally:
                driver.stop()
                xvfb.terminate()
                xvfb.wait()
    raw = results[0]["fps"]
    for result in results:
        print(f"{result['path']}: {result['fps']:.1f} frames/s, {result['kept']}/{FRAMES} frames kept, "
              f"drawing {result['drawing']:.1f} ms, capture {result['capture']:.1f} ms a frame")
    best = max((r for r in results[1:] if r["kept"] == FRAMES), key=lambda r: r["fps"], default=None)
    if best:
        print(f"{best['path']} against the raw encoder: {best['fps'] / raw:.2f}, aim >= 0.8, ratio {0.8 * raw / best['fps']:.3f}")
        print(f"{best['path']} against real time at 30 frames/s: {best['fps'] / 30:.2f}, aim >= 1, ratio {30 / best['fps']:.3f}")
    print(json.dumps(results))


if __name__ == "__main__":
    main()
