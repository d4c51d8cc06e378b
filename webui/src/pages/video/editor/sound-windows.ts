// A long WAV file is heard through copies of a stretch of it at a time, each a WAV file of its
// own: a copy costs the page's thread by its size, and an hour of speech is hundreds of
// megabytes. Stretches overlap, so the next one can take over while the last still sounds.
import { bytesPerSample, type WavLayout } from "./wav-layout";

export interface SoundWindow {
  index: number;
  // File time of its first sample, and of the end of its last one.
  from: number;
  to: number;
  // The byte range in the file, end excluded.
  byteFrom: number;
  byteTo: number;
}

// About this much sound per copy, and never less than `shortest` seconds.
const windowBytes = 4 * 1024 * 1024;
const shortest = 20;

const frameBytes = (layout: WavLayout) => bytesPerSample[layout.encoding] * layout.channels;
const fileFrames = (layout: WavLayout) => Math.floor(layout.dataBytes / frameBytes(layout));

function sizes(layout: WavLayout) {
  const frames = Math.max(Math.floor(windowBytes / frameBytes(layout)), shortest * layout.rate);
  const overlap = Math.min(10 * layout.rate, Math.floor(frames / 4));
  return { frames, step: frames - overlap };
}

// Whether the file is long enough to be heard in stretches; a shorter one is copied whole.
export const heardInWindows = (layout: WavLayout) => fileFrames(layout) > sizes(layout).frames;

export function soundWindow(layout: WavLayout, index: number): SoundWindow {
  const { frames, step } = sizes(layout);
  const first = Math.min(index * step, fileFrames(layout));
  const end = Math.min(first + frames, fileFrames(layout));
  const bytes = frameBytes(layout);
  return {
    index,
    from: first / layout.rate,
    to: end / layout.rate,
    byteFrom: layout.dataStart + first * bytes,
    byteTo: layout.dataStart + end * bytes,
  };
}

// The window that holds `position` (file seconds) with at least the overlap still ahead of it.
export function windowIndexAt(layout: WavLayout, position: number): number {
  const { step } = sizes(layout);
  const last = Math.max(0, Math.ceil((fileFrames(layout) - sizes(layout).frames) / step));
  return Math.min(last, Math.max(0, Math.floor((position * layout.rate) / step)));
}

// Whether playing at `position` should make the next window ready.
export function nearNext(layout: WavLayout, window: SoundWindow, position: number): boolean {
  const { step } = sizes(layout);
  return position >= window.from + step / layout.rate / 2;
}

// The 44-byte header of a plain WAV file holding `dataBytes` of the layout's samples.
export function wavHeader(layout: WavLayout, dataBytes: number): Uint8Array {
  const header = new Uint8Array(44);
  const view = new DataView(header.buffer);
  const ascii = (at: number, text: string) => [...text].forEach((char, i) => view.setUint8(at + i, char.charCodeAt(0)));
  const sample = bytesPerSample[layout.encoding];
  ascii(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  ascii(8, "WAVE");
  ascii(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, layout.encoding === "f32" || layout.encoding === "f64" ? 3 : 1, true);
  view.setUint16(22, layout.channels, true);
  view.setUint32(24, layout.rate, true);
  view.setUint32(28, layout.rate * sample * layout.channels, true);
  view.setUint16(32, sample * layout.channels, true);
  view.setUint16(34, sample * 8, true);
  ascii(36, "data");
  view.setUint32(40, dataBytes, true);
  return header;
}
