import { describe, expect, it } from "vitest";
import { clipMotion, mainTrackIndex, visibleEnd } from "./motion";
import { defaultMotion, defaultTransitions, makeMediaClip, type EditorClip, type MediaClip, type Motion, type Transitions } from "./project";

const picture = (id: string, start: number, duration: number, kind: MediaClip["kind"] = "image", track: MediaClip["track"] = "main"): MediaClip => ({
  ...makeMediaClip({ key: `image:${id}`, kind, name: id, url: "" }, start, track),
  id,
  duration,
});
const off: Motion = { ...defaultMotion, enabled: false };
const fade = (type: Transitions["type"], duration = 0.5): Transitions => ({ enabled: true, type, duration });
const near = (value: number) => +value.toFixed(6);

function at(clips: EditorClip[], id: string, t: number, transitions: Transitions, motion: Motion = off) {
  const clip = clips.find((c) => c.id === id)!;
  const state = clipMotion(clip, t, mainTrackIndex(clips), transitions, motion);
  return { alpha: near(state.alpha), scale: near(state.scale), dx: near(state.dx) };
}

describe("transitions", () => {
  const pair = [picture("a", 0, 4), picture("b", 4, 6)];

  it.each([
    [4, 0],
    [4.25, 0.5],
    [4.5, 1],
  ])("crossfade: the second picture's alpha at %d is %d", (t, alpha) => {
    expect(at(pair, "b", t, fade("crossfade")).alpha).toBe(alpha);
  });

  it("crossfade: the first stays drawn, untouched, until the fade ends", () => {
    const index = mainTrackIndex(pair);
    expect(visibleEnd(pair[0], index, fade("crossfade"))).toBe(4.5);
    expect(at(pair, "a", 4.25, fade("crossfade")).alpha).toBe(1);
  });

  it.each([
    ["a", 3, 1],
    ["a", 3.5, 0.5],
    ["a", 4, 0],
    ["b", 4, 0],
    ["b", 4.5, 0.5],
    ["b", 5, 1],
  ])("through black over 2 seconds: %s at %d has alpha %d", (id, t, alpha) => {
    expect(at(pair, id, t, fade("black", 2)).alpha).toBe(alpha);
  });

  it("through black: the first is not drawn past its end", () => {
    expect(visibleEnd(pair[0], mainTrackIndex(pair), fade("black", 2))).toBe(4);
  });

  it("slide: half-way, each picture is 960 pixels along", () => {
    expect(at(pair, "b", 4.25, fade("slide")).dx).toBe(960);
    expect(at(pair, "a", 4.25, fade("slide")).dx).toBe(-960);
  });

  it("leaves pictures 0.1 seconds apart, or with a video between them, without a transition", () => {
    const gap = [picture("a", 0, 4), picture("b", 4.1, 6)];
    expect(at(gap, "b", 4.1, fade("crossfade")).alpha).toBe(1);
    const apart = [picture("a", 0, 4), picture("v", 4, 2, "video"), picture("b", 6, 4)];
    expect(mainTrackIndex(apart).next.size).toBe(0);
    expect(mainTrackIndex(apart).order.get("b")).toBe(0.75);
  });

  it("is the identity for overlays and with both effects off", () => {
    const overlay = [picture("a", 0, 4, "image", "overlay"), picture("b", 4, 4, "image", "overlay")];
    expect(at(overlay, "b", 4, fade("crossfade"), defaultMotion)).toEqual({ alpha: 1, scale: 1, dx: 0 });
    expect(at(pair, "b", 4, { ...defaultTransitions, enabled: false })).toEqual({ alpha: 1, scale: 1, dx: 0 });
  });
});

describe("motion", () => {
  const four = [picture("a", 0, 4), picture("b", 4, 4), picture("c", 8, 4), picture("d", 12, 4)];
  const noFade = { ...defaultTransitions, enabled: false };
  const mixed: Motion = { enabled: true, mode: "mixed", amount: 0.1, smooth: true };

  it("mixed: in, pan right, out, pan left in turn", () => {
    expect([0, 4, 8, 12].map((start, i) => at(four, "abcd"[i], start, noFade, mixed))).toEqual([
      { alpha: 1, scale: 1, dx: 0 },
      { alpha: 1, scale: 1.1, dx: 96 },
      { alpha: 1, scale: 1.1, dx: 0 },
      { alpha: 1, scale: 1.1, dx: -96 },
    ]);
    expect(at(four, "a", 4, noFade, mixed).scale).toBe(1.1);
  });

  it.each([
    [0, 96],
    [2, 0],
    [4, -96],
  ])("pan with amount 0.1 moves the first picture to dx %d at %d", (t, dx) => {
    expect(at(four, "a", t, noFade, { ...mixed, mode: "pan" })).toEqual({ alpha: 1, scale: 1.1, dx: t === 0 ? 96 : dx });
  });

  it("moves evenly without smoothing, over the drawn span", () => {
    expect(at(four, "a", 1, noFade, { ...mixed, mode: "zoom-out", smooth: false }).scale).toBe(1.075);
    // With a crossfade the first picture is drawn until 4.5, so its zoom runs to then.
    expect(at(four, "a", 4.5, fade("crossfade"), { ...mixed, mode: "zoom-in" }).scale).toBe(1.1);
  });
});
