import { expect, it } from "vitest";
import { PlaybackClock } from "../../../scene/clock";
import { defaultMotion, defaultSubtitleStyle, defaultTransitions } from "../../../scene/project";
import { frameInputs, sameFrame } from "./preview-frame";
import type { PreviewInput } from "./preview-stage";

const clock = new PlaybackClock();
clock.duration = 60;
const input: PreviewInput = {
  clock,
  clips: [],
  files: new Map(),
  subtitles: [],
  subtitleStyle: defaultSubtitleStyle,
  transitions: defaultTransitions,
  motion: defaultMotion,
  selectedId: null,
  onSelect: () => {},
  onMove: () => {},
};

it("a frame is the same only while its moment, selection, scene objects and the renderer's arrivals all are", () => {
  const drawn = frameInputs(input, 3);
  expect(sameFrame(null, drawn)).toBe(false);
  expect(sameFrame(drawn, frameInputs({ ...input }, 3))).toBe(true);
  expect(sameFrame(drawn, frameInputs(input, 4))).toBe(false);
  expect(sameFrame(drawn, frameInputs({ ...input, selectedId: "a" }, 3))).toBe(false);
  expect(sameFrame(drawn, frameInputs({ ...input, clips: [] }, 3))).toBe(false);
  expect(sameFrame(drawn, frameInputs({ ...input, motion: { ...defaultMotion } }, 3))).toBe(false);
  clock.seek(2);
  expect(sameFrame(drawn, frameInputs(input, 3))).toBe(false);
});
