// Where a WAV file's samples lie and how they are stored, read from its first bytes; and those
// samples as the values -1..1 that a decoder gives (the same scaling Mediabunny applies).
export type PcmEncoding = "u8" | "s16" | "s24" | "s32" | "f32" | "f64";

export interface WavLayout {
  encoding: PcmEncoding;
  channels: number;
  rate: number;
  // Byte offset and length of the samples; the length stops at the end of the file.
  dataStart: number;
  dataBytes: number;
}

const pcm = 1;
const float = 3;
const extensible = 0xfffe;

const text = (view: DataView, at: number) =>
  String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));

function encodingOf(format: number, bits: number): PcmEncoding | null {
  if (format === pcm) return ({ 8: "u8", 16: "s16", 24: "s24", 32: "s32" } as const)[bits as 8 | 16 | 24 | 32] ?? null;
  if (format === float) return ({ 32: "f32", 64: "f64" } as const)[bits as 32 | 64] ?? null;
  return null;
}

// Null when the bytes are not a WAV file of plain samples this reader knows, or when its sample
// data does not begin within them; `fileSize` bounds the sample data.
export function wavLayout(bytes: Uint8Array, fileSize: number): WavLayout | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 12 || text(view, 0) !== "RIFF" || text(view, 8) !== "WAVE") return null;
  let format: { encoding: PcmEncoding; channels: number; rate: number } | null = null;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const id = text(view, at);
    const size = view.getUint32(at + 4, true);
    const body = at + 8;
    if (id === "fmt ") {
      if (body + 16 > bytes.length) return null;
      let tag = view.getUint16(body, true);
      const bits = view.getUint16(body + 14, true);
      // The extensible form names its real format in the first two bytes of its sub-format.
      if (tag === extensible) tag = body + 26 <= bytes.length ? view.getUint16(body + 24, true) : 0;
      const encoding = encodingOf(tag, bits);
      const channels = view.getUint16(body + 2, true);
      const rate = view.getUint32(body + 4, true);
      if (!encoding || channels < 1 || rate < 1) return null;
      format = { encoding, channels, rate };
    } else if (id === "data") {
      if (!format) return null;
      return { ...format, dataStart: body, dataBytes: Math.max(0, Math.min(size, fileSize - body)) };
    }
    // Chunks are padded to an even length.
    at = body + size + (size & 1);
  }
  return null;
}

export const bytesPerSample: Record<PcmEncoding, number> = { u8: 1, s16: 2, s24: 3, s32: 4, f32: 4, f64: 8 };

// The samples of whole frames in `bytes` (interleaved), one array per channel.
export function planarSamples(bytes: Uint8Array, layout: WavLayout): Float32Array[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const size = bytesPerSample[layout.encoding];
  const frames = Math.floor(bytes.length / (size * layout.channels));
  const channels = Array.from({ length: layout.channels }, () => new Float32Array(frames));
  const read = readers[layout.encoding];
  let at = 0;
  for (let frame = 0; frame < frames; frame += 1) {
    for (const channel of channels) {
      channel[frame] = read(view, at);
      at += size;
    }
  }
  return channels;
}

const readers: Record<PcmEncoding, (view: DataView, at: number) => number> = {
  u8: (view, at) => (view.getUint8(at) - 128) / 128,
  s16: (view, at) => view.getInt16(at, true) / 32768,
  s24: (view, at) => ((view.getUint8(at) | (view.getUint8(at + 1) << 8) | (view.getInt8(at + 2) << 16)) * 256) / 2147483648,
  s32: (view, at) => view.getInt32(at, true) / 2147483648,
  f32: (view, at) => view.getFloat32(at, true),
  f64: (view, at) => view.getFloat64(at, true),
};
