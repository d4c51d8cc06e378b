import { describe, expect, it } from "vitest";
import { fasterRenderer } from "./stage-choice";

describe("fasterRenderer", () => {
  it.each([
    ["software WebGL, as here", { webgl: 38, canvas: 9 }, "canvas"],
    ["a GPU", { webgl: 0.8, canvas: 6 }, "webgl"],
    ["a tie goes to the canvas", { webgl: 5, canvas: 5 }, "canvas"],
    ["no WebGL", { webgl: null, canvas: 9 }, "canvas"],
    ["no 2D canvas off the page's thread", { webgl: 12, canvas: null }, "webgl"],
    ["nothing timed", { webgl: null, canvas: null }, "canvas"],
  ] as const)("%s: %o draws on %s", (_, times, renderer) => {
    expect(fasterRenderer(times)).toBe(renderer);
  });
});
