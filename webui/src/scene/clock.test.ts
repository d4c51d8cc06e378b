import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PlaybackClock, syncMediaElement } from "./clock";
import type { MediaClip } from "./project";

describe("PlaybackClock", () => {
  let frames: FrameRequestCallback[];
  let now: number;

  beforeEach(() => {
    frames = [];
    now = 1000;
    vi.spyOn(performance, "now").mockImplementation(() => now);
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => {
      frames[id - 1] = () => {};
    });
  });

  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  const runFrame = (at: number) => {
    now = at;
    frames.shift()!(at);
  };

  it.each([
    [-5, 0],
    [4, 4],
    [50, 10],
    [Number.NaN, 3],
    [Infinity, 3],
  ])("seek(%d) gives %d", (time, expected) => {
    const clock = new PlaybackClock();
    clock.duration = 10;
    clock.seek(3);
    clock.seek(time);
    expect([clock.current, clock.getTime()]).toEqual([expected, expected]);
  });

  it("runs on frames, stops at the end and restarts from 0", () => {
    const clock = new PlaybackClock();
    clock.duration = 2;
    const seen: number[] = [];
    clock.subscribe(() => seen.push(clock.time));
    clock.play();
    runFrame(1500);
    expect([clock.time, clock.isPlaying]).toEqual([0.5, true]);
    runFrame(4000);
    expect([clock.time, clock.getPlaying(), frames.length]).toEqual([2, false, 0]);
    expect(seen).toEqual([0, 0.5, 2]);
    clock.play();
    expect([clock.time, clock.playing]).toEqual([0, true]);
  });

  it("continues from a seek while playing, and notifies in subscription order", () => {
    const clock = new PlaybackClock();
    clock.duration = 100;
    const order: string[] = [];
    clock.subscribe(() => order.push("a"));
    const unsubscribe = clock.subscribe(() => order.push("b"));
    clock.play();
    clock.seek(50);
    runFrame(2000);
    expect(clock.time).toBe(51);
    unsubscribe();
    clock.pause();
    expect(order).toEqual(["a", "b", "a", "b", "a", "b", "a"]);
    clock.dispose();
    clock.seek(1);
    expect(order.length).toBe(7);
  });
});

describe("syncMediaElement", () => {
  const clip: MediaClip = { id: "a", kind: "audio", track: "audio", start: 10, duration: 5, file: "audio:1", offset: 2, fit: "cover", scale: 1, x: 0.5, y: 0.5, volume: 0.4 };

  function element(fields: Partial<HTMLMediaElement>) {
    const media = { volume: 1, currentTime: 0, paused: true, seeking: false, pause: vi.fn(), play: vi.fn(() => Promise.reject(new Error("refused"))), ...fields };
    return media as unknown as HTMLMediaElement & { pause: ReturnType<typeof vi.fn>; play: ReturnType<typeof vi.fn> };
  }

  it.each([
    ["outside the clip", { paused: false }, 15, true, { pause: 1, play: 0, currentTime: 0 }],
    ["starting playback", {}, 11, true, { pause: 0, play: 1, currentTime: 3 }],
    ["playing close enough", { paused: false, currentTime: 3.2 }, 11, true, { pause: 0, play: 0, currentTime: 3.2 }],
    ["playing too far away", { paused: false, currentTime: 3.3 }, 11, true, { pause: 0, play: 0, currentTime: 3 }],
    ["paused, moved", { currentTime: 3.05 }, 11, false, { pause: 1, play: 0, currentTime: 3 }],
    ["paused, seeking", { currentTime: 5, seeking: true }, 11, false, { pause: 1, play: 0, currentTime: 5 }],
  ])("%s", (_, fields, time, playing, expected) => {
    const media = element(fields);
    syncMediaElement(media, clip, time, playing);
    expect({ pause: media.pause.mock.calls.length, play: media.play.mock.calls.length, currentTime: +media.currentTime.toFixed(6) }).toEqual(expected);
    expect(media.volume).toBe(0.4);
  });
});
