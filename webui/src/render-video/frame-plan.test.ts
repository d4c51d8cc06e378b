import { describe, expect, it } from "vitest";
import { frameCount, renderWindows } from "./frame-plan";

const windows = (duration: number, fps: number) =>
  [...renderWindows(duration, fps)].map(({ start, end, firstFrame, endFrame, audioFrames }) => [
    start,
    end,
    firstFrame,
    endFrame,
    audioFrames,
  ]);

describe("the export's frames and audio windows", () => {
  it.each([
    [10, 30, 300],
    [2.5, 24, 60],
    [3, 60, 180],
    [0.01, 30, 1],
    [1 / 60, 25, 1],
    [4.02, 25, 100],
  ])("%s s at %s frames/s gives %s frames", (duration, fps, frames) => {
    expect(frameCount(duration, fps)).toBe(frames);
    const all = windows(duration, fps);
    expect(all.at(-1)![3]).toBe(frames);
    // Windows follow each other without a gap or a repeated frame.
    all.forEach((window, i) => expect(window[2]).toBe(i === 0 ? 0 : all[i - 1][3]));
  });

  it("gives ten full windows for 10 s at 30 frames/s", () => {
    const all = windows(10, 30);
    expect(all).toHaveLength(10);
    expect(all.every(([, , , , audio]) => audio === 48_000)).toBe(true);
    expect(all[0]).toEqual([0, 1, 0, 31, 48_000]);
    expect(all[9]).toEqual([9, 10, 271, 300, 48_000]);
  });

  it("draws the frame at exactly 1 s in the first window and ends on a half window", () => {
    expect(windows(2.5, 24)).toEqual([
      [0, 1, 0, 25, 48_000],
      [1, 2, 25, 49, 48_000],
      [2, 2.5, 49, 60, 24_000],
    ]);
  });

  it("draws frames that round past the duration in the last window", () => {
    // 0.99 s at 30 frames/s rounds to 30 frames; the last one lies after the end.
    expect(windows(0.99, 30)).toEqual([[0, 0.99, 0, 30, 47_520]]);
  });
});
