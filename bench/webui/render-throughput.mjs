// Render throughput at 1080p30 in the browser harness through the real backend: frames per
// second against real time and against the browser's raw H.264 encoder fed from I420 buffers,
// with the time per frame split into drawing, frame capture, encoding and upload.
// Run from webui/: npm run build:harness -- --outDir test-results/harness && node ../bench/webui/render-throughput.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { routeApi, startApiPipe, API_ORIGIN } from "../../webui/e2e/api-pipe.mjs";
import { APP_ORIGIN, launchBrowser, newContext, serveApp } from "../../webui/e2e/browser.mjs";
import { makeVideo, media, scene } from "../../webui/e2e/flows/render.mjs";

const webui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../webui");
const SECONDS = 10;
const FPS = 30;
// The aims: at least real time, and at least 0.8 of the raw encoder's rate.
const realTimeAim = 1;
const rawEncoderAim = 0.8;

// In the page: the raw encoder's frames per second over `frames` 1080p I420 buffers.
async function rawEncoderFps(frames) {
  const width = 1920;
  const height = 1080;
  const buffer = new Uint8Array((width * height * 3) / 2);
  let output = 0;
  const encoder = new VideoEncoder({ output: () => (output += 1), error: (error) => console.error(error) });
  encoder.configure({ codec: "avc1.640028", width, height, bitrate: 8_000_000, framerate: 30 });
  const began = performance.now();
  for (let i = 0; i < frames; i += 1) {
    buffer.fill(i * 7, 0, width * height);
    const frame = new VideoFrame(buffer, { format: "I420", codedWidth: width, codedHeight: height, timestamp: (i * 1e6) / 30 });
    encoder.encode(frame, { keyFrame: i % 60 === 0 });
    frame.close();
    while (encoder.encodeQueueSize > 2) await new Promise((done) => setTimeout(done, 1));
  }
  await encoder.flush();
  encoder.close();
  return (output * 1000) / (performance.now() - began);
}

const backend = await startApiPipe();
const browser = await launchBrowser();
try {
  const context = await newContext(browser);
  await serveApp(context, path.join(webui, "dist"), path.join(webui, "test-results", "harness"));
  await routeApi(context, backend);
  const { apiUrl, files } = await makeVideo(backend, API_ORIGIN);
  const pictures = [files.red, files.blue, files.green];
  const clips = Array.from({ length: SECONDS / 2 }, (_, i) => ({
    id: `p${i}`, kind: "image", track: "main", start: i * 2, duration: 2, file: pictures[i % 3].key, ...media,
  }));
  clips.push({ id: "t", kind: "audio", track: "audio", start: 0, duration: 3, file: files.tone.key, ...media });
  const data = { ...scene(clips, [...pictures, files.tone]), motion: { enabled: true, mode: "zoom-in", amount: 0.05, smooth: true } };

  const page = await context.newPage();
  await page.goto(`${APP_ORIGIN}/editor-harness.html?renderer=canvas`);
  await page.waitForFunction(() => window.editorHarness);
  const raw = await page.evaluate(rawEncoderFps, 150);
  const result = await page.evaluate((input) => window.editorHarness.render(input), { apiUrl, data, duration: SECONDS, fps: FPS });
  if (result.error) throw new Error(result.error);
  const { timings, ms } = result;
  const fps = (timings.frames * 1000) / ms;
  const perFrame = (part) => (timings[part] / timings.frames).toFixed(1);
  console.log(
    `render 1080p${FPS}: ${fps.toFixed(1)} frames/s over ${timings.frames} frames; ` +
      `per frame: drawing ${perFrame("drawing")} ms, capture ${perFrame("capture")} ms, encoding ${perFrame("encoding")} ms, ` +
      `upload ${perFrame("upload")} ms (${(timings.bytes / 1e6).toFixed(1)} MB), audio ${perFrame("audio")} ms`,
  );
  console.log(`real time: ${(fps / FPS).toFixed(2)}×, aim ≥ ${realTimeAim}×, ratio ${((realTimeAim * FPS) / fps).toFixed(3)}`);
  console.log(
    `raw encoder: ${raw.toFixed(1)} frames/s; render at ${(fps / raw).toFixed(2)} of it, aim ≥ ${rawEncoderAim}, ` +
      `ratio ${((rawEncoderAim * raw) / fps).toFixed(3)}`,
  );
} finally {
  await browser.close();
  await backend.stop();
}
