import { describe, expect, it } from "vitest";
import { clipBox, contentWidth, followScrollLeft, rulerStep, rulerTicks, trackAt } from "./timeline-geometry";
import { wheelScrollLeft } from "./wheel-scroll";

describe("ruler", () => {
  it.each([
    [20, 5],
    [200, 0.5],
    [2, 60],
    [160, 0.5],
    [159, 1],
    [40, 2],
    [0.1, 600],
  ])("at %s px/s ticks every %s s", (zoom, step) => {
    expect(rulerStep(zoom)).toBe(step);
  });

  it("labels tenths only below a second and stops at the content's width", () => {
    expect(rulerTicks(300, 200).map((tick) => tick.label)).toEqual(["0:00.0", "0:00.5", "0:01.0"]);
    expect(rulerTicks(contentWidth(0, 20), 20).map((tick) => tick.label)).toEqual([
      ...Array.from({ length: 12 }, (_, i) => `${Math.floor((i * 5) / 60)}:${String((i * 5) % 60).padStart(2, "0")}`),
    ]);
    expect(rulerTicks(contentWidth(100, 20), 20).at(-1)).toEqual({ x: 2500, label: "2:05" });
  });
});

describe("rows and boxes", () => {
  it("finds the track under the pointer by the rows' heights", () => {
    expect([0, 39, 40, 87, 88, 143, 144, 191, 192].map(trackAt)).toEqual([
      "text", "text", "overlay", "overlay", "main", "main", "audio", "audio", null,
    ]);
  });

  it("places a clip 4 px into its row, 8 px lower, and at least 4 px wide", () => {
    expect(clipBox({ track: "main", start: 2, duration: 3 }, 20)).toEqual({ left: 40, width: 60, top: 92, height: 48 });
    expect(clipBox({ track: "text", start: 0, duration: 0.2 }, 2).width).toBe(4);
  });

  it("is as wide as the duration plus 30 s, at least 60 s", () => {
    expect([contentWidth(10, 20), contentWidth(100, 2)]).toEqual([1200, 260]);
  });
});

describe("the playhead followed while playing", () => {
  it.each([
    ["inside the view", 300, 0, null],
    ["at the view's right edge less 40 px", 460, 0, null],
    ["past it", 461, 0, 421],
    ["left of the view", 100, 500, 60],
  ])("%s", (_, x, scrollLeft, expected) => {
    expect(followScrollLeft(x, scrollLeft, 500)).toBe(expected);
  });
});

describe("wheel", () => {
  const view = { scrollLeft: 100, scrollWidth: 2000, clientWidth: 500 };
  const turn = { deltaX: 0, deltaY: 30, deltaMode: 0, shiftKey: false, ctrlKey: false };
  it.each([
    ["pixels", turn, view, 130],
    ["lines", { ...turn, deltaY: -2, deltaMode: 1 }, view, 20],
    ["pages", { ...turn, deltaY: 1, deltaMode: 2 }, view, 600],
    ["past the end", { ...turn, deltaY: 2000 }, view, 1500],
    ["with Shift", { ...turn, shiftKey: true }, view, null],
    ["with Ctrl", { ...turn, ctrlKey: true }, view, null],
    ["mostly sideways", { ...turn, deltaX: 40 }, view, null],
    ["at the left end", { ...turn, deltaY: -5 }, { ...view, scrollLeft: 0 }, null],
    ["at the right end", turn, { ...view, scrollLeft: 1500 }, null],
  ])("%s", (_, wheel, scroll, expected) => {
    expect(wheelScrollLeft(wheel, scroll)).toBe(expected);
  });
});
