// Frames per second of the editor stage at 1080p in the browser harness, for a small and a
// 3-hour project on both renderers, beside a raw WebGL full-frame draw on the same machine.
// Run from webui/: npm run build:harness -- --outDir test-results/harness && node ../bench/webui/stage-fps.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { APP_ORIGIN, launchBrowser, serveApp } from "../../webui/e2e/browser.mjs";

const webui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../webui");
const FRAMES = 60;

const browser = await launchBrowser();
await serveApp(browser.context, path.join(webui, "test-results", "harness"));
const page = await browser.context.newPage();
await page.setViewportSize({ width: 1920, height: 1080 });

// In the page: pictures as blob addresses, a project of `count` four-second pictures with
// crossfades, motion, subtitles and a few texts, then `frames` frames played at 30 a second.
async function measureStage([count, frames]) {
  const h = window.editorHarness;
  const urls = [];
  for (let i = 0; i < 20; i += 1) {
    const canvas = new OffscreenCanvas(1280, 720);
    const context = canvas.getContext("2d");
    const gradient = context.createLinearGradient(0, 0, 1280, 720);
    gradient.addColorStop(0, `hsl(${i * 18} 80% 50%)`);
    gradient.addColorStop(1, `hsl(${i * 18 + 90} 80% 30%)`);
    context.fillStyle = gradient;
    context.fillRect(0, 0, 1280, 720);
    urls.push(URL.createObjectURL(await canvas.convertToBlob({ type: "image/png" })));
  }
  const files = new Map();
  const clips = [];
  const subtitles = [];
  for (let i = 0; i < count; i += 1) {
    const file = { key: `image:${i}`, kind: "image", name: String(i), url: urls[i % urls.length] };
    files.set(file.key, file);
    clips.push({ ...h.makeMediaClip(file, i * 4, "main"), duration: 4 });
    subtitles.push({ number: i + 1, text: `Subtitle number ${i + 1}, a sentence of the script`, start: i * 4, end: i * 4 + 4, timed: true });
  }
  for (let i = 0; i < Math.min(count, 40); i += 1) clips.push({ ...h.makeTextClip(i * 30), text: `Title ${i}` });
  const scene = {
    clips,
    files,
    subtitles,
    subtitleStyle: { enabled: true, fontSize: 48, bottom: 0.08 },
    transitions: { enabled: true, type: "crossfade", duration: 0.5 },
    motion: { enabled: true, mode: "mixed", amount: 0.1, smooth: true },
  };
  const gl = h.app.renderer.gl;
  // Reading one pixel back waits for the frame to be drawn (finish alone does not, in Chromium).
  const pixel = new Uint8Array(4);
  const finish = () => gl?.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  const start = 3.5;
  await h.draw(scene, start);
  for (let i = 0; i < 10; i += 1) await h.draw(scene, start + i / 30);
  finish();
  let work = 0;
  const began = performance.now();
  for (let i = 0; i < frames; i += 1) {
    const t = start + i / 30;
    await h.sceneRenderer.prepare(scene, t);
    const before = performance.now();
    h.sceneRenderer.render(scene, t, true, null);
    work += performance.now() - before;
    h.app.render();
    finish();
  }
  const elapsed = performance.now() - began;
  return { fps: (frames * 1000) / elapsed, workMs: work / frames };
}

// A raw full-frame WebGL draw: one 1920 × 1080 texture drawn over the whole canvas.
function measureRawWebgl(frames) {
  const canvas = document.createElement("canvas");
  canvas.width = 1920;
  canvas.height = 1080;
  const gl = canvas.getContext("webgl2", { preserveDrawingBuffer: true });
  const shader = (type, source) => {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, "#version 300 es\nin vec2 p; out vec2 uv; void main(){ uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0, 1); }"));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, "#version 300 es\nprecision mediump float; in vec2 uv; uniform sampler2D t; uniform float k; out vec4 c; void main(){ c = texture(t, uv) * k; }"));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  const pixels = new Uint8Array(1920 * 1080 * 4).map((_, i) => i % 251);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1920, 1080, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  const k = gl.getUniformLocation(program, "k");
  const pixel = new Uint8Array(4);
  const draw = (i) => {
    gl.uniform1f(k, 0.5 + (i % 2) * 0.5);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  };
  for (let i = 0; i < 5; i += 1) draw(i);
  const began = performance.now();
  for (let i = 0; i < frames; i += 1) draw(i);
  const ms = (performance.now() - began) / frames;
  return { fps: 1000 / ms, ms };
}

try {
  for (const renderer of ["webgl", "canvas"]) {
    await page.goto(`${APP_ORIGIN}/editor-harness.html?renderer=${renderer}`);
    await page.waitForFunction(() => window.editorHarness, null, { timeout: 60_000 });
    const raw = await page.evaluate(measureRawWebgl, FRAMES);
    console.log(`raw WebGL full-frame draw: ${raw.fps.toFixed(1)} fps (${raw.ms.toFixed(1)} ms a frame)`);
    for (const [label, count] of [
      ["small project (10 pictures)", 10],
      ["3-hour project (2,700 pictures)", 2700],
    ]) {
      const stage = await page.evaluate(measureStage, [count, FRAMES]);
      console.log(
        `${renderer}, ${label}: ${stage.fps.toFixed(1)} fps, ratio ${(stage.fps / raw.fps).toFixed(2)} of the raw draw; ` +
          `work over the clips ${stage.workMs.toFixed(2)} ms a frame, ratio ${(stage.workMs / raw.ms).toFixed(3)} of one raw draw`,
      );
    }
  }
} finally {
  await browser.close();
}
