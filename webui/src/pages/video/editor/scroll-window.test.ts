import { describe, expect, it } from "vitest";
import { boxDrawn, drawnRange, everything, rowsDrawn } from "./scroll-window";

describe("drawnRange", () => {
  it.each([
    ["at the start", 0, 1000, { from: 0, to: 2500 }],
    ["inside the first half view", 499, 1000, { from: 0, to: 2500 }],
    ["half a view on", 500, 1000, { from: 0, to: 3000 }],
    ["far on", 54_321, 1000, { from: 53_000, to: 56_500 }],
    ["not laid out", 500, 0, everything],
  ])("%s: scrolled %d in a %d-pixel view", (_, scrollLeft, width, range) => {
    expect(drawnRange(scrollLeft, width)).toEqual(range);
  });

  it("holds the view with a view's width on each side wherever it is scrolled", () => {
    for (const scrollLeft of [0, 250, 999, 1000, 1750, 7777]) {
      const range = drawnRange(scrollLeft, 1000);
      expect(range.from).toBeLessThanOrEqual(Math.max(0, scrollLeft - 1000));
      expect(range.to).toBeGreaterThanOrEqual(scrollLeft + 2000);
    }
  });

  it.each([
    [900, 200, true],
    [-50, 60, true],
    [2000, 10, false],
    [-50, 50, false],
  ])("a box at %d, %d wide, drawn in [0, 2000): %s", (left, width, drawn) => {
    expect(boxDrawn(left, width, { from: 0, to: 2000 })).toBe(drawn);
  });

  it.each([
    ["the first rows", { from: 0, to: 900 }, { first: 0, end: 18 }],
    ["rows further down", { from: 360, to: 1220 }, { first: 7, end: 25 }],
    ["past the last row", { from: 5000, to: 6000 }, { first: 30, end: 30 }],
    ["a list not laid out", everything, { first: 0, end: 30 }],
  ])("%s of 30 rows 50 px apart", (_, range, rows) => {
    expect(rowsDrawn(range, 50, 30)).toEqual(rows);
  });
});
