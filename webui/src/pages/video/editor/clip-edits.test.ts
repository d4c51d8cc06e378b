import { describe, expect, it } from "vitest";
import { makeMediaClip, type EditorClip, type MediaClip } from "../../../scene/project";
import { movedClip, pressMode, trimmedEnd, trimmedStart, type Press } from "./clip-edits";
import { clipSnapPoints, snapTo } from "./snapping";

const media = (fields: Partial<MediaClip>): MediaClip => ({
  ...makeMediaClip({ key: "image:a", kind: "image", name: "a", url: "" }, 10),
  id: "m",
  duration: 4,
  ...fields,
});

const press = (clip: EditorClip, points: number[] = [0], fileDuration?: number): Press => ({
  clip,
  mode: "move",
  points,
  fileDuration,
});

describe("snapping", () => {
  it.each([
    ["nearest point within 8 px", 10.3, [0, 10, 10.35], 10.35],
    ["no point closer than 8 px", 10.4, [0, 10], null],
    ["exactly 8 px is too far", 10.4, [10], null],
    ["the first of two equally near", 10.25, [10.5, 10], 10.5],
    ["the first of two near within rounding", 10.2, [10.4, 10], 10.4],
  ])("%s", (_, time, points, expected) => {
    expect(snapTo(time, points, 20)).toBe(expected);
  });

  it("takes 0, the playhead and both ends of every other clip", () => {
    const clips = [media({ id: "m" }), media({ id: "n", start: 1, duration: 2 })];
    expect(clipSnapPoints(clips, "m", 7)).toEqual([0, 7, 1, 3]);
  });
});

describe("moving", () => {
  const points = [0, 20];
  it.each([
    ["its end 5 px before a point snaps the end there", 5.75, 16],
    ["free of every point it follows the pointer", 3, 13],
    ["it never starts before 0", -30, 0],
  ])("%s", (_, delta, start) => {
    expect(movedClip(press(media({}), points), delta, 20, "main").start).toBeCloseTo(start);
  });

  it("lets the start win when both ends are near points", () => {
    expect(movedClip(press(media({}), [15.9, 20]), 5.8, 20, "main").start).toBe(15.9);
  });

  it.each([
    ["an image onto audio stays on main", media({}), "audio", undefined],
    ["an image onto overlay moves there", media({}), "overlay", "overlay"],
    ["audio onto overlay stays", media({ kind: "audio", track: "audio" }), "overlay", undefined],
    ["nothing under the pointer keeps the track", media({}), null, undefined],
  ] as const)("%s", (_, clip, track, expected) => {
    expect(movedClip(press(clip), 0, 20, track).track).toBe(expected);
  });
});

describe("trimming", () => {
  const audio = media({ kind: "audio", track: "audio", start: 10, duration: 4, offset: 2 });

  it("cannot bring an audio clip's start more than its offset before its start", () => {
    expect(trimmedStart(press(audio, []), -5, 20)).toEqual({ start: 8, duration: 6, offset: 0 });
    expect(trimmedStart(press(audio, []), 1, 20)).toEqual({ start: 11, duration: 3, offset: 3 });
  });

  it("keeps 0.2 s of the clip and never starts before 0", () => {
    expect(trimmedStart(press(audio, []), 10, 20)).toMatchObject({ start: 13.8 });
    expect(trimmedStart(press(media({ start: 1 }), []), -5, 20)).toEqual({ start: 0, duration: 5, offset: 0 });
  });

  it("snaps the new start", () => {
    expect(trimmedStart(press(media({}), [11.2]), 1, 20).start).toBe(11.2);
  });

  it("cannot take an audio clip's end past its file's end", () => {
    expect(trimmedEnd(press(audio, [], 7), 10, 20)).toEqual({ duration: 5 });
    expect(trimmedEnd(press(audio, []), 10, 20)).toEqual({ duration: 14 });
  });

  it("leaves a picture at least 0.2 s long and snaps its end", () => {
    expect(trimmedEnd(press(media({}), []), -10, 20)).toEqual({ duration: 0.2 });
    expect(trimmedEnd(press(media({}), [16]), 1.8, 20)).toEqual({ duration: 6 });
  });

  it.each([
    [3, 100, "trim-start"],
    [50, 100, "move"],
    [95, 100, "trim-end"],
    [2, 12, "trim-start"],
    [6, 12, "move"],
  ])("a press %s px into a %s px box is a %s", (offset, width, mode) => {
    expect(pressMode(offset, width)).toBe(mode);
  });
});
