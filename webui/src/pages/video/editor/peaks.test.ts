import { describe, expect, it } from "vitest";
import { PeakBuilder } from "./peaks";
import { tileBars, waveformTiles } from "./waveform-tiles";

const samples = (values: number[]) => Float32Array.from(values);

describe("peaks", () => {
  it("keeps the loudest sample of each hundredth over all channels", () => {
    const builder = new PeakBuilder(0.03);
    // 400 samples a second: four to each hundredth.
    builder.add([samples([0.1, -0.5, 0.2, 0, 0.3, 0, 0, 0]), samples([0, 0, 0, 0, 0, -0.9, 0, 0])], 400, 0);
    expect([...builder.peaks]).toEqual([0.5, expect.closeTo(0.9), 0]);
  });

  it("places a buffer by its timestamp and keeps the larger of two runs", () => {
    const builder = new PeakBuilder(0.03);
    builder.add([samples([0.2, 0.2, 0.2, 0.2])], 400, 0.01);
    builder.add([samples([0.1, 0.1, 0.4, 0.1])], 400, 0.01);
    builder.add([samples([0.8])], 400, -1);
    expect([...builder.peaks].map((value) => Math.round(value * 10) / 10)).toEqual([0.8, 0.4, 0]);
  });

  it("grows past the measured length by at least a quarter", () => {
    const builder = new PeakBuilder(0);
    expect(builder.peaks.length).toBe(1);
    builder.add([samples([0.5])], 100, 0.04);
    expect(builder.peaks.length).toBe(5);
    builder.add([samples([0.5])], 100, 0.05);
    expect(builder.peaks.length).toBe(7);
  });

  it("splits runs where a hundredth is not a whole number of samples", () => {
    const builder = new PeakBuilder(0.02);
    builder.add([samples([0.1, 0.2, 0.9, 0.3])], 150, 0);
    // 1.5 samples a hundredth: samples 0 and 1 fall into 0, 2 into 1, 3 into 2.
    expect([...builder.peaks].map((value) => Math.round(value * 10) / 10)).toEqual([0.2, 0.9, 0.3]);
  });
});

describe("waveform tiles", () => {
  it("covers the clip in tiles of at most 1,024 px", () => {
    expect(waveformTiles(2500)).toEqual([
      { left: 0, width: 1024 },
      { left: 1024, width: 1024 },
      { left: 2048, width: 452 },
    ]);
    expect(waveformTiles(0)).toEqual([]);
  });

  it("draws each device column from the largest peak of its span, scaled by the volume", () => {
    const peaks = samples([0.5, 1, 0.25, 0, 0, 0, 0, 0]);
    const input = { peaks, left: 0, width: 4, height: 10, ratio: 1, offset: 0, pxPerSec: 50, volume: 1 };
    // Each column spans two hundredths; the half-height is at most 5 − 1 device pixels.
    expect([...tileBars(input)]).toEqual([4, 1, 0.5, 0.5]);
    expect([...tileBars({ ...input, volume: 0.5, ratio: 2, width: 1 })]).toEqual([2.25, 4.5]);
    expect([...tileBars({ ...input, offset: 0.02, left: 2, width: 1 })]).toEqual([0.5]);
  });

  it("reads at least one peak for a column narrower than a hundredth", () => {
    // The column spans 0.015 to 0.02 s; a volume over 1 does not raise it.
    const input = { peaks: samples([0.5, 1]), left: 3, width: 1, height: 10, ratio: 1, offset: 0, pxPerSec: 200, volume: 2 };
    expect([...tileBars(input)]).toEqual([4]);
  });
});
