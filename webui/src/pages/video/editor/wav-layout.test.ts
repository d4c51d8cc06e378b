import { describe, expect, it } from "vitest";
import { planarSamples, wavLayout, type WavLayout } from "./wav-layout";

const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));
const u16 = (value: number) => [value & 255, value >> 8];
const u32 = (value: number) => [value & 255, (value >> 8) & 255, (value >> 16) & 255, value >>> 24];

function fmt(tag: number, channels: number, rate: number, bits: number, subTag?: number) {
  const body = [...u16(tag), ...u16(channels), ...u32(rate), ...u32(rate * channels * (bits / 8)), ...u16(channels * (bits / 8)), ...u16(bits)];
  if (subTag !== undefined) body.push(...u16(22), ...u16(bits), ...u32(3), ...u16(subTag), ...new Array(14).fill(0));
  return [...ascii("fmt "), ...u32(body.length), ...body];
}

const wav = (...chunks: number[][]) => Uint8Array.from([...ascii("RIFF"), ...u32(0), ...ascii("WAVE"), ...chunks.flat()]);
const data = (bytes: number, declared = bytes) => [...ascii("data"), ...u32(declared), ...new Array(bytes).fill(0)];

describe("wavLayout", () => {
  it.each<[string, Uint8Array, Partial<WavLayout> | null]>([
    ["16-bit stereo", wav(fmt(1, 2, 44100, 16), data(8)), { encoding: "s16", channels: 2, rate: 44100, dataStart: 44, dataBytes: 8 }],
    // A list chunk of odd length is padded to an even one before the samples.
    ["a list chunk first", wav([...ascii("LIST"), ...u32(3), 1, 2, 3, 0], fmt(1, 1, 24000, 16), data(4)), { dataStart: 56, dataBytes: 4 }],
    ["extensible, float", wav(fmt(0xfffe, 1, 48000, 32, 3), data(4)), { encoding: "f32", channels: 1 }],
    ["24-bit", wav(fmt(1, 1, 48000, 24), data(6)), { encoding: "s24" }],
    ["a length past the end of the file", wav(fmt(1, 1, 8000, 8), data(10, 1000)), { encoding: "u8", dataBytes: 10 }],
    ["μ-law", wav(fmt(7, 1, 8000, 8), data(4)), null],
    ["samples before their format", wav(data(4), fmt(1, 1, 8000, 16)), null],
    ["cut before the samples", wav(fmt(1, 1, 8000, 16)), null],
    ["not a WAV file", Uint8Array.from(ascii("ID3\u0004 not a wave file at all")), null],
  ])("%s", (_, bytes, layout) => {
    const found = wavLayout(bytes, bytes.length);
    if (layout === null) expect(found).toBeNull();
    else expect(found).toMatchObject(layout);
  });
});

describe("planarSamples", () => {
  const layout = (encoding: WavLayout["encoding"], channels = 1): WavLayout => ({ encoding, channels, rate: 100, dataStart: 0, dataBytes: 0 });

  it.each<[WavLayout["encoding"], number[], number[]]>([
    ["u8", [0, 128, 255], [-1, 0, 127 / 128]],
    ["s16", [0x00, 0x80, 0xff, 0x7f, 0, 0], [-1, 32767 / 32768, 0]],
    ["s24", [0x00, 0x00, 0x80, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff], [-1, 8388607 / 8388608, -1 / 8388608]],
  ])("reads %s samples as a decoder gives them", (encoding, bytes, values) => {
    const [channel] = planarSamples(Uint8Array.from(bytes), layout(encoding));
    expect([...channel]).toEqual(values.map(Math.fround));
  });

  it("splits interleaved channels and leaves out a frame cut short", () => {
    const bytes = Uint8Array.from([0, 0x40, 0, 0xc0, 0, 0x20, 0, 0xe0, 0, 0x10]);
    expect(planarSamples(bytes, layout("s16", 2)).map((channel) => [...channel])).toEqual([
      [0.5, 0.25],
      [-0.5, -0.25],
    ]);
  });
});
