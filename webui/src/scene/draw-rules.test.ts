import { describe, expect, it } from "vitest";
import {
  backgroundBox,
  clipZIndex,
  drawnFontSize,
  fitFactor,
  outlineWidth,
  pictureUses,
  sizeWithin,
  textResolution,
  texturesToEvict,
} from "./draw-rules";
import { mainTrackIndex } from "./motion";
import { defaultMotion, type EditorClip } from "./project";

describe("draw rules", () => {
  it.each([
    ["cover", 1920, 1080, 1],
    ["cover", 960, 1080, 2],
    ["contain", 960, 1080, 1],
    ["cover", 1, 1, 1920],
    ["contain", 0, 0, 1080],
  ] as const)("fitFactor(%s, %d × %d) = %d", (fit, width, height, factor) => {
    expect(fitFactor(fit, width, height)).toBe(factor);
  });

  it.each([
    [72, 7.2],
    [12, 2],
  ])("outlines size %d with %d pixels", (size, width) => {
    expect(outlineWidth(size)).toBe(width);
  });

  it.each([
    [48, 48],
    [0, 1],
    [-5, 1],
    [Number.NaN, 1],
    [Infinity, 1],
  ])("draws a stored size of %d at %d pixels", (stored, drawn) => {
    expect(drawnFontSize(stored)).toBe(drawn);
  });

  it("puts the box half the size beside and a quarter above and below the text", () => {
    expect(backgroundBox(200, 60, 48)).toEqual({ x: -124, y: -42, width: 248, height: 84, radius: 12 });
  });

  it.each([
    [8192, 100, 8192, null],
    [9000, 100, 8192, { width: 8192, height: 91 }],
    [300, 40_000, 16_384, { width: 123, height: 16_384 }],
  ])("sizeWithin(%d, %d, %d)", (width, height, limit, expected) => {
    const size = sizeWithin(width, height, limit);
    expect(size).toEqual(expected);
    if (size) expect(Math.abs(size.width / size.height - width / height) / (width / height)).toBeLessThan(0.01);
  });

  it("lowers a text's resolution only as far as its texture must fit", () => {
    expect(textResolution(1632, 900, 8192)).toBe(1);
    const resolution = textResolution(1632, 18_750, 8192);
    expect(18_750 * resolution).toBeLessThanOrEqual(8192);
    expect(18_750 * resolution).toBeGreaterThan(8000);
  });

  it("stacks main pictures by start, then overlays and texts by their place in the list", () => {
    const clip = (id: string, track: EditorClip["track"], start: number) =>
      ({ id, track, start, kind: track === "text" ? "text" : "image", duration: 1 }) as EditorClip;
    const clips = [clip("late", "main", 5), clip("over", "overlay", 0), clip("early", "main", 0), clip("words", "text", 0)];
    const index = mainTrackIndex(clips);
    expect(clips.map((c, k) => clipZIndex(c, k, index))).toEqual([2 / 3, 1001, 1 / 3, 2003]);
  });

  it("evicts the textures asked for longest ago, beyond 40, never one of this frame", () => {
    const keys = Array.from({ length: 45 }, (_, i) => `image:${i}`);
    const lastUsed = new Map(keys.map((key, i) => [key, i + 10]));
    lastUsed.set("image:3", 60);
    lastUsed.set("image:44", 60);
    lastUsed.delete("image:20");
    expect(texturesToEvict(keys, lastUsed, 60)).toEqual(["image:20", "image:0", "image:1", "image:2", "image:4"]);
    expect(texturesToEvict(keys.slice(0, 40), lastUsed, 60)).toEqual([]);
    // A frame that asks for more than the limit keeps them all.
    expect(texturesToEvict(keys, new Map(keys.map((key) => [key, 7])), 7)).toEqual([]);
  });

  it("with nothing kept beyond the frame, releases every texture the frame did not ask for", () => {
    const lastUsed = new Map([
      ["image:passed", 4],
      ["image:shown", 9],
      ["image:ahead", 9],
    ]);
    expect(texturesToEvict([...lastUsed.keys()], lastUsed, 9, 0)).toEqual(["image:passed"]);
  });

  it("finds how each clip of a file draws its picture, motion growing the main track's", () => {
    const image = (id: string, track: EditorClip["track"], file: string, scale = 1) =>
      ({ id, track, kind: "image", file, start: 0, duration: 1, fit: "cover", scale, offset: 0, x: 0.5, y: 0.5, volume: 1 }) as EditorClip;
    const clips = [image("a", "main", "image:1"), image("b", "overlay", "image:1", -2), image("c", "main", "image:2")];
    expect(pictureUses(clips, "image:1", { ...defaultMotion, amount: 0.1 })).toEqual([
      { fit: "cover", scale: 1, growth: 1.1 },
      { fit: "cover", scale: -2, growth: 1 },
    ]);
    expect(pictureUses(clips, "image:2", { ...defaultMotion, enabled: false })).toEqual([{ fit: "cover", scale: 1, growth: 1 }]);
  });
});
