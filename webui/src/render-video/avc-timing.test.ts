import { describe, expect, it } from "vitest";
import { avcFrameRate, bitrateScale, spsFrameRate } from "./avc-timing";

const bytes = (hex: string) => Uint8Array.from(hex.match(/../g)!.map((pair) => parseInt(pair, 16)));

// This web view's H.264 encoder, fed frames drawn from a canvas, as its VideoEncoder describes it.
const windowAvcC = bytes(
  "0142c028ffe1001d6742c028da01e0089f97016a02020280000003008000000301478c195001000468ce3c80",
);

describe("the frame rate in a sequence parameter set", () => {
  it.each([
    ["x264, Baseline, at 23.976", "6742c00ad9047b011000003e90000bb800f1226480", 24000 / 1001],
    ["x264, High, at 30", "6764000aacd9447b0110000003001000000303c0f1225960", 30],
    ["x264, High 4:4:4, at 60", "67f4000a919b288f6022000003000200000300f01e244b2c", 60],
    ["scaling lists, an extended aspect ratio, colours and chroma sites", "6764001ead48cc190afffffffffffffffe2cac47bff000400036a0202034a000000300200000065080", 25],
    ["picture order of type 1", "674d001e950a669b11effc0010000da808080d2800000300100000064420", 50],
    ["no VUI", "6742001e965623c8", null],
    ["cut short inside the VUI", "6742c00ad9047b011000003e90", null],
    ["only a header byte", "67", null],
  ])("%s", (_, hex, rate) => {
    const found = spsFrameRate(bytes(hex));
    if (rate === null) expect(found).toBeNull();
    else expect(found).toBeCloseTo(rate, 9);
  });
});

describe("the frame rate of an avcC record", () => {
  it("reads the first parameter set: this web view's encoder says 1 frame/s", () => {
    expect(avcFrameRate(windowAvcC)).toBe(1);
  });

  it.each([
    ["empty", new Uint8Array()],
    ["another version", Uint8Array.of(2, ...windowAvcC.subarray(1))],
    ["no parameter set", Uint8Array.of(...windowAvcC.subarray(0, 5), 0xe0)],
    ["a parameter set longer than the record", windowAvcC.subarray(0, 20)],
  ])("gives none for a record %s", (_, record) => {
    expect(avcFrameRate(record)).toBeNull();
  });
});

describe("the bitrate to ask", () => {
  it.each([
    [1, 30, 1 / 30 / 0.7],
    [1, 24, 1 / 24 / 0.7],
    [30, 30, 1],
    [60, 30, 2],
    [null, 60, 1],
  ])("a stream paced at %s frames/s fed %s frames/s: × %s", (stream, fps, scale) => {
    expect(bitrateScale(stream, fps)).toBeCloseTo(scale, 12);
  });
});
