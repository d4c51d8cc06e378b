import { describe, expect, it } from "vitest";
import { PeakBuilder } from "./peaks";
import { planarSamples, type WavLayout } from "./wav-layout";
import { WavPeaks } from "./wav-peaks";

// 16-bit stereo at 4,410 samples a second: a hundredth is 44.1 frames, so runs split unevenly.
const layout: WavLayout = { encoding: "s16", channels: 2, rate: 4410, dataStart: 0, dataBytes: 4 * 1000 };
const samples = Uint8Array.from({ length: layout.dataBytes + 6 }, (_, i) => (i * 37 + (i >> 3) * 11) & 255);

function streamed(pieces: number): Float32Array {
  const peaks = new WavPeaks(layout);
  for (let at = 0; at < samples.length && !peaks.full; at += pieces) peaks.push(samples.subarray(at, at + pieces));
  return peaks.finish();
}

describe("WavPeaks", () => {
  const whole = new PeakBuilder(1000 / 4410);
  whole.add(planarSamples(samples.subarray(0, layout.dataBytes), layout), layout.rate, 0);

  it.each([1, 3, 7, 640, 100_000])("gives the peaks of the whole sample data, streamed in pieces of %d bytes", (pieces) => {
    expect([...streamed(pieces)]).toEqual([...whole.peaks]);
  });

  it("stops at the end of the sample data and leaves out a frame cut short", () => {
    const short = new WavPeaks({ ...layout, dataBytes: 4 * 441 + 3 });
    short.push(samples);
    expect(short.full).toBe(true);
    const peaks = short.finish();
    expect(peaks.length).toBe(10);
    expect([...peaks]).toEqual([...whole.peaks.subarray(0, 10)]);
  });
});
