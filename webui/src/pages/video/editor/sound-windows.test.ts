import { describe, expect, it } from "vitest";
import { heardInWindows, nearNext, soundWindow, wavHeader, windowIndexAt } from "./sound-windows";
import { wavLayout, type WavLayout } from "./wav-layout";

// 24 kHz mono 16-bit: 48,000 bytes a second, so a window is 2,097,152 samples (4 MiB, 87.4 s)
// that overlaps the next by 10 s.
const speech = (seconds: number): WavLayout => ({ encoding: "s16", channels: 1, rate: 24000, dataStart: 44, dataBytes: seconds * 48000 });
const step = (2097152 - 10 * 24000) / 24000;

describe("a long WAV file heard in stretches", () => {
  it("copies files up to a window's length whole", () => {
    expect([heardInWindows(speech(60)), heardInWindows(speech(87)), heardInWindows(speech(3 * 3600))]).toEqual([false, false, true]);
    // A rate so high that 4 MiB is under 20 s still gets 20-second windows.
    const dense: WavLayout = { encoding: "f64", channels: 8, rate: 192000, dataStart: 80, dataBytes: 30 * 192000 * 64 };
    expect(soundWindow(dense, 0).to).toBe(20);
  });

  it.each([
    [0, 0],
    [step - 0.001, 0],
    [step, 1],
    [5400, Math.floor(5400 / step)],
    // Past the end and before the start, the last and the first.
    [99999, Math.ceil((10800 - soundWindow(speech(10800), 0).to) / step)],
    [-5, 0],
  ])("plays position %f from window %i, with the overlap still ahead", (position, index) => {
    const layout = speech(10800);
    expect(windowIndexAt(layout, position)).toBe(index);
    const window = soundWindow(layout, index);
    expect(window.from).toBeLessThanOrEqual(Math.max(0, Math.min(position, 10800)));
    if (position >= 0 && position < 10800 - 10) expect(window.to - Math.max(position, 0)).toBeGreaterThanOrEqual(10);
  });

  it("covers the file with whole samples, to its last byte", () => {
    const layout = speech(10800);
    const last = soundWindow(layout, windowIndexAt(layout, 10800));
    expect([last.to, last.byteTo]).toEqual([10800, 44 + layout.dataBytes]);
    const second = soundWindow(layout, 1);
    expect([(second.byteFrom - 44) % 2, second.byteTo - second.byteFrom]).toEqual([0, 2 * 24000 * (second.to - second.from)]);
    expect([nearNext(layout, second, second.from + step / 2 - 0.01), nearNext(layout, second, second.from + step / 2)]).toEqual([false, true]);
  });

  it.each([
    { encoding: "s16", channels: 1, rate: 24000 },
    { encoding: "f32", channels: 2, rate: 48000 },
    { encoding: "s24", channels: 6, rate: 96000 },
  ] as const)("writes a header that reads back as the stretch's own layout: %o", (format) => {
    const header = wavHeader({ ...format, dataStart: 0, dataBytes: 0 }, 1000);
    expect(wavLayout(header, 1044)).toEqual({ ...format, dataStart: 44, dataBytes: 1000 });
  });
});
