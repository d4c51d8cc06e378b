import { describe, expect, it } from "vitest";
import { addCut, applyCuts, cutClips, outputToSource, sourceToOutput } from "./cuts";
import { makeMediaClip, makeTextClip, type EditorClip, type MediaClip, type TextClip } from "./project";

const media = (kind: MediaClip["kind"], start: number, duration: number, offset = 0): MediaClip => ({
  ...makeMediaClip({ key: `${kind}:1`, kind, name: kind, url: "" }, start),
  id: `${kind}-${start}`,
  duration,
  offset,
});
const text = (start: number, duration: number): TextClip => ({ ...makeTextClip(start), id: `text-${start}`, duration });
const spans = (clips: EditorClip[]) =>
  clips.map((clip) => [clip.start, +(clip.start + clip.duration).toFixed(6), "offset" in clip ? +clip.offset.toFixed(6) : null]);

describe("cutClips", () => {
  it.each([
    ["splits audio across the range", media("audio", 0, 10), 2, 4, [[0, 2, 0], [2, 8, 4]]],
    ["splits video, offset included", media("video", 1, 9, 3), 2, 4, [[1, 2, 3], [2, 8, 6]]],
    ["leaves a clip before the range", media("audio", 0, 2), 2, 4, [[0, 2, 0]]],
    ["moves a clip after the range", media("audio", 5, 2), 2, 4, [[3, 5, 0]]],
    ["drops a clip inside the range", media("audio", 2, 2), 2, 4, []],
    ["shortens the tail", media("audio", 0, 10), 9.97, 10.5, [[0, 9.97, 0]]],
    ["drops a 0.03-second remainder", media("audio", 0, 10), 0, 9.97, []],
    ["shortens an image across the range", media("image", 1, 8), 2, 4, [[1, 7, 0]]],
    ["cuts the head of an image", media("image", 3, 3), 2, 4, [[2, 4, 1]]],
    ["shortens a text across the range", text(1, 8), 2, 4, [[1, 7, null]]],
    ["cuts the head of a text", text(3, 3), 2, 4, [[2, 4, null]]],
  ])("%s", (_, clip, from, to, expected) => {
    expect(spans(cutClips([clip], from, to))).toEqual(expected);
  });

  it("gives the second part of a split a new identifier", () => {
    const [first, second] = cutClips([media("audio", 0, 10)], 2, 4);
    expect(first.id).toBe("audio-0");
    expect(second.id).not.toBe("audio-0");
  });

  it.each([
    ["an empty range", 4, 4],
    ["a reversed range", 5, 4],
    ["NaN", Number.NaN, 4],
    ["an infinite end", 2, Infinity],
  ])("changes nothing for %s", (_, from, to) => {
    const clips = [media("audio", 0, 10), text(3, 3)];
    expect(cutClips(clips, from, to)).toBe(clips);
  });
});

describe("cut times", () => {
  const cuts = [
    { start: 10, end: 20 },
    { start: 30, end: 35 },
  ];

  it.each([
    [5, 5],
    [15, 10],
    [25, 15],
    [32, 20],
    [40, 25],
  ])("sourceToOutput(%d) = %d", (source, output) => {
    expect(sourceToOutput(source, cuts)).toBe(output);
  });

  it.each([
    [10, false, 10],
    [10, true, 20],
    [12, false, 22],
    [20, false, 30],
    [20, true, 35],
  ])("outputToSource(%d, end %s) = %d", (output, isEnd, source) => {
    expect(outputToSource(output, cuts, isEnd)).toBe(source);
  });

  it("adds a timeline range in source time, merging with a cut it touches", () => {
    expect(addCut([{ start: 10, end: 20 }], 10, 12)).toEqual([{ start: 10, end: 22 }]);
    expect(addCut([{ start: 10, end: 20 }], 2, 4)).toEqual([
      { start: 2, end: 4 },
      { start: 10, end: 20 },
    ]);
  });

  it.each([
    [Number.NaN, 3],
    [1, Infinity],
    [3, 3],
    [4, 2],
  ])("addCut(%d, %d) changes nothing", (from, to) => {
    expect(addCut(cuts, from, to)).toEqual(cuts);
  });

  it("applies stored cuts from the back, so the earlier positions hold", () => {
    // A clip in source time from 0 to 40, two cuts: 10-20 and 30-35 leave 25 seconds in three pieces.
    const pieces = applyCuts([media("audio", 0, 40)], cuts);
    expect(spans(pieces)).toEqual([
      [0, 10, 0],
      [10, 20, 20],
      [20, 25, 35],
    ]);
  });
});
