import { describe, expect, it } from "vitest";
import { formatTime, parseTimeText } from "./time-text";

describe("parseTimeText", () => {
  it.each([
    ["7", 7],
    ["1:30", 90],
    ["1:02:03.5", 3723.5],
    ["1,25", 1.25],
    [" 0:05.125 ", 5.125],
    ["0:75", 75],
    ["", null],
    ["1:3", null],
    ["123", null],
    ["1:02:03:04", null],
    ["-1", null],
    ["1.2345", null],
  ])("%j gives %j", (text, seconds) => {
    expect(parseTimeText(text)).toBe(seconds);
  });
});

describe("formatTime", () => {
  it.each([
    [0, true, "0:00.0"],
    [83.44, true, "1:23.4"],
    [59.96, true, "1:00.0"],
    [3723.5, false, "1:02:03"],
    [3723.5, true, "1:02:03.5"],
    [59.99, false, "0:59"],
    [-4, true, "0:00.0"],
    [Number.NaN, true, "0:00.0"],
    [Infinity, false, "0:00"],
  ])("%d (tenths %s) is %j", (seconds, tenths, text) => {
    expect(formatTime(seconds, tenths)).toBe(text);
  });
});
