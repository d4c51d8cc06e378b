#!/usr/bin/env python3
"""How a 1080p frame gets from a canvas into the web view's H.264 encoder, in the real window:
for each way of making the frame, frames per second through the encoder, what making one costs,
how many come out and whether they decode to what was drawn. Beside them the encoder alone, fed
frames made beforehand. The export takes the fastest way whose frames are all there and right.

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
  const look = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
  // The green level at the middle of a frame, which the drawing below raises frame by frame.
  const level = (frame) => { look.drawImage(frame, 0, 0); return look.getImageData(960, 540, 1, 1).data[1]; };
  const picture = new OffscreenCanvas(64, 36);
  const paint = picture.getContext('2d');
  paint.fillStyle = 'red'; paint.fillRect(0, 0, 32, 36); paint.fillStyle = 'blue'; paint.fillRect(32, 0, 32, 36);
  const bitmap = await createImageBitmap(picture);
  const canvasFor = (path) => {
    if (path === 'offscreen canvas') return new OffscreenCanvas(width, height);
    const canvas = document.createElement('canvas');
    canvas.width = width; canvas.height = height;
    return canvas;
  };
  const draw = (context, i) => {
    const s = 1 + i / 400;
    context.drawImage(bitmap, -width * (s - 1) / 2, -height * (s - 1) / 2, width * s, height * s);
    context.fillStyle = `rgb(0, ${20 + 3 * i}, 0)`; context.fillRect(760, 340, 400, 400);
  };
  async function run(path) {
    const canvas = canvasFor(path);
    const context = canvas.getContext('2d', { willReadFrequently: path !== 'gpu canvas' });
    const ready = [];
    if (path === 'frames made before') {
      for (let i = 0; i < frames; i++) { draw(context, i); ready.push(new VideoFrame(canvas, { timestamp: 0 })); }
    }
    const chunks = [];
    let config = null;
    const encoder = new VideoEncoder({ output: (chunk, meta) => { chunks.push(chunk); config ??= meta?.decoderConfig; },
                                       error: (e) => console.error(e) });
    encoder.configure({ codec: 'avc1.424028', width, height, bitrate: 6000000, framerate: 30 });
    let drawing = 0, making = 0;
    const began = performance.now();
    for (let i = 0; i < frames; i++) {
      const init = { timestamp: Math.round(i * 1e6 / 30), duration: Math.round(1e6 / 30) };
      const t0 = performance.now();
      if (!ready.length) draw(context, i);
      const t1 = performance.now();
      let frame;
      if (ready.length) frame = new VideoFrame(ready[i], init);
      else if (path.endsWith('buffer')) {
        const pixels = context.getImageData(0, 0, width, height).data;
        frame = new VideoFrame(pixels, { ...init, format: 'RGBA', codedWidth: width, codedHeight: height });
      } else if (path === 'image bitmap') {
        const copy = await createImageBitmap(canvas);
        frame = new VideoFrame(copy, init);
        copy.close();
      } else frame = new VideoFrame(canvas, init);
      drawing += t1 - t0;
      making += performance.now() - t1;
      encoder.encode(frame, { keyFrame: i % 60 === 0 });
      frame.close();
      while (encoder.encodeQueueSize > 2) await new Promise((done) => encoder.addEventListener('dequeue', done, { once: true }));
    }
    await encoder.flush();
    encoder.close();
    const fps = frames * 1000 / (performance.now() - began);
    for (const frame of ready) frame.close();
    const levels = [];
    const decoder = new VideoDecoder({ output: (frame) => { levels.push([frame.timestamp, level(frame)]); frame.close(); },
                                       error: (e) => console.error(e) });
    decoder.configure(config);
    for (const chunk of chunks) decoder.decode(chunk);
    await decoder.flush();
    decoder.close();
    const right = levels.length > 0 && levels.every(([timestamp, value]) =>
      Math.abs(value - (20 + 3 * Math.round(timestamp * 30 / 1e6))) <= 6);
    return { path, fps, drawing: drawing / frames, making: making / frames, kept: chunks.length, right };
  }
  const results = [];
  for (const path of ['frames made before', 'memory canvas', 'gpu canvas', 'offscreen canvas', 'image bitmap', 'RGBA buffer'])
    results.push(await run(path));
  return results;
})(arguments[0])"""


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin/morvane")
    with tempfile.TemporaryDirectory(prefix="morvane-bench-") as home, window_test.window_session(program, home) as driver:
        results = driver.run(SCRIPT, FRAMES)
    encoder = results[0]["fps"]
    for result in results:
        print(f"{result['path']}: {result['fps']:.1f} frames/s, {result['kept']}/{FRAMES} frames out, "
              f"{'right' if result['right'] else 'WRONG'} when decoded, drawing {result['drawing']:.1f} ms, "
              f"making the frame {result['making']:.1f} ms")
    best = max((r for r in results[1:] if r["kept"] == FRAMES and r["right"]), key=lambda r: r["fps"], default=None)
    if best:
        print(f"{best['path']} against the encoder alone: {best['fps'] / encoder:.2f}, aim >= 0.8, "
              f"ratio {0.8 * encoder / best['fps']:.3f}")
        print(f"{best['path']} against real time at 30 frames/s: {best['fps'] / 30:.2f}, aim >= 1, ratio {30 / best['fps']:.3f}")
    print(json.dumps(results))


if __name__ == "__main__":
    main()
