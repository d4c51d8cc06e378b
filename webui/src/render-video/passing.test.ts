import { expect, it } from "vitest";
import type { EditorClip } from "../scene/project";
import { filesDone, hasEnded, lastReads } from "./passing";

const clip = (kind: "audio" | "video" | "image", file: string, start: number, duration: number) =>
  ({ id: `${file}${start}`, kind, file, start, duration, track: "main" }) as unknown as EditorClip;

it.each([
  [0, 2, 1.999, false],
  [0, 2, 2, true],
  [5, 1, 0, false],
])("a clip from %s s lasting %s s has ended by %s s: %s", (start, duration, time, ended) => {
  expect(hasEnded({ start, duration }, time)).toBe(ended);
});

it("lets a file go only once the last sound or video clip reading it has ended", () => {
  const reads = lastReads([
    clip("audio", "a", 0, 3),
    clip("video", "a", 10, 2),
    clip("video", "b", 1, 1),
    // Pictures are loaded by the stage, not by the readers these ends govern.
    clip("image", "c", 0, 1),
  ]);
  expect([...reads]).toEqual([
    ["a", 12],
    ["b", 2],
  ]);
  expect(filesDone(reads, 1.5)).toEqual([]);
  expect(filesDone(reads, 5)).toEqual(["b"]);
  expect(filesDone(reads, 12)).toEqual(["a", "b"]);
});
