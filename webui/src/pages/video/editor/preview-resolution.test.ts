import { describe, expect, it } from "vitest";
import { previewResolution } from "./preview-resolution";

describe("previewResolution", () => {
  it.each([
    ["a 960-pixel box", 960, 1, 0.5],
    ["the same box on a screen of twice the density", 960, 2, 1],
    ["wider than the stage", 2400, 1, 1],
    ["a tiny box", 50, 1, 0.1],
    ["a box not laid out yet", 0, 1, 1],
    ["a box of 1,000 pixels, in thousandths", 1000, 1, 0.521],
  ])("%s: %d px at ratio %d draws at %d", (_, width, ratio, resolution) => {
    expect(previewResolution(width, ratio)).toBe(resolution);
  });
});
