// Times one preview-like frame (a picture scaled over the whole frame, another blended over it,
// at a preview's size) on WebGL and on a 2D canvas kept in memory, off the page's thread. Gives milliseconds per
// frame, null for a way this web view does not offer here.
import type { StageTimes } from "./stage-choice";

const width = 960;
const height = 540;
const frames = 3;

function median(times: number[]): number {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// One warm-up frame, then the median of the rest; `frame` ends once its pixels are drawn.
function timeFrames(frame: (index: number) => void): number {
  frame(0);
  const times: number[] = [];
  for (let i = 1; i <= frames; i += 1) {
    const began = performance.now();
    frame(i);
    times.push(performance.now() - began);
  }
  return median(times);
}

function picture(): Uint8ClampedArray<ArrayBuffer> {
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < pixels.length; i += 4) {
    const x = (i / 4) % width;
    pixels[i] = x & 255;
    pixels[i + 1] = (i >> 12) & 255;
    pixels[i + 2] = (x * 7) & 255;
    pixels[i + 3] = 255;
  }
  return pixels;
}

const vertexShader = `attribute vec2 p; uniform float s; varying vec2 uv;
void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p * s, 0.0, 1.0); }`;
const fragmentShader = `precision mediump float; uniform sampler2D t; uniform float a; varying vec2 uv;
void main() { gl_FragColor = texture2D(t, uv) * a; }`;

function timeWebgl(pixels: Uint8ClampedArray<ArrayBuffer>): number | null {
  const gl = new OffscreenCanvas(width, height).getContext("webgl", { antialias: true }) as WebGLRenderingContext | null;
  if (!gl) return null;
  const program = gl.createProgram()!;
  for (const [type, source] of [
    [gl.VERTEX_SHADER, vertexShader],
    [gl.FRAGMENT_SHADER, fragmentShader],
  ] as const) {
    const shader = gl.createShader(type)!;
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    gl.attachShader(program, shader);
  }
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(pixels.buffer));
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
  const scale = gl.getUniformLocation(program, "s");
  const alpha = gl.getUniformLocation(program, "a");
  const pixel = new Uint8Array(4);
  return timeFrames((index) => {
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.uniform1f(scale, 1.03 + index / 1000);
    gl.uniform1f(alpha, 1);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    gl.uniform1f(scale, 1);
    gl.uniform1f(alpha, 0.5);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    // Reading a pixel back waits for the frame to be drawn.
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  });
}

function timeCanvas(pixels: Uint8ClampedArray<ArrayBuffer>): number | null {
  const source = new OffscreenCanvas(width, height);
  const sourceContext = source.getContext("2d", { willReadFrequently: true });
  const context = new OffscreenCanvas(width, height).getContext("2d", { willReadFrequently: true });
  if (!sourceContext || !context) return null;
  sourceContext.putImageData(new ImageData(pixels, width, height), 0, 0);
  return timeFrames((index) => {
    context.globalAlpha = 1;
    context.fillRect(0, 0, width, height);
    const grown = 1.03 + index / 1000;
    context.drawImage(source, (width * (1 - grown)) / 2, (height * (1 - grown)) / 2, width * grown, height * grown);
    context.globalAlpha = 0.5;
    context.drawImage(source, 0, 0, width, height);
    context.getImageData(0, 0, 1, 1);
  });
}

const scope = self as unknown as { onmessage: (() => void) | null; postMessage(message: StageTimes): void };
scope.onmessage = () => {
  const pixels = picture();
  const attempt = (time: (pixels: Uint8ClampedArray<ArrayBuffer>) => number | null) => {
    try {
      return time(pixels);
    } catch {
      return null;
    }
  };
  scope.postMessage({ webgl: attempt(timeWebgl), canvas: attempt(timeCanvas) });
};
