import { describe, expect, it } from "vitest";
import { splitSentences, type Sentence } from "../lib/transcript";
import { buildSubtitles, cutSubtitles, subtitleAt, subtitleIndex, transcriptSubtitles, type Subtitle } from "./subtitles";

const sentence = (number: number, time: string | null, text: string): Sentence => ({ number, time, text });
const rounded = (subtitles: Subtitle[]) =>
  subtitles.map(({ number, start, end, timed }) => [number, +start.toFixed(4), +end.toFixed(4), timed]);

describe("buildSubtitles", () => {
  it("gives nothing for no sentences", () => {
    expect(buildSubtitles([], 10)).toEqual([]);
  });

  it("shares an untimed group by length, estimated at 15 characters a second", () => {
    const subtitles = buildSubtitles([sentence(1, "0:00", "x".repeat(12)), sentence(2, null, "y".repeat(5))], null);
    const total = 17 / 15;
    expect(rounded(subtitles)).toEqual([
      [1, 0, +((total * 12) / 17).toFixed(4), true],
      [2, +((total * 12) / 17).toFixed(4), +total.toFixed(4), false],
    ]);
  });

  it("times groups from their stamps against the audio length", () => {
    const subtitles = buildSubtitles(splitSentences("[00:00] One.\n[00:04] Two. Six.\n[00:08] Last."), 10);
    expect(rounded(subtitles)).toEqual([
      [1, 0, 4, true],
      [2, 4, 6, true],
      [3, 6, 8, false],
      [4, 8, 10, true],
    ]);
  });

  it.each([
    ["its own end within the group", "[0:10 --> 0:12] A.\n[0:20] B.", 30, [10, 12]],
    ["its own end past the group", "[0:10 --> 0:25] A.\n[0:20] B.", 30, [10, 20]],
    ["its own end in the last group", "[0:10 --> 0:40] A.", 30, [10, 40]],
    ["an untimed first sentence", "A.\n[0:05] B.", 10, [0, 5]],
  ])("a sentence with %s", (_, text, audio, [start, end]) => {
    const [first] = buildSubtitles(splitSentences(text), audio);
    expect([first.start, first.end]).toEqual([start, end]);
  });

  it("gives every subtitle at least 0.2 seconds, and a group with no room its length's time", () => {
    const subtitles = buildSubtitles([sentence(1, "0:05", "abc"), sentence(2, "0:05", "x".repeat(30))], 5);
    expect(rounded(subtitles)).toEqual([
      [1, 5, 5.2, true],
      [2, 5, 7, true],
    ]);
  });
});

describe("subtitle lookups", () => {
  const subtitles: Subtitle[] = [
    { number: 1, text: "a", start: 0, end: 5, timed: true },
    { number: 2, text: "b", start: 5.05, end: 7, timed: false },
    { number: 3, text: "c", start: 200.43, end: 203, timed: true },
    { number: 4, text: "d", start: 200.49, end: 204, timed: true },
    { number: 5, text: "e", start: 6.3, end: 6.5, timed: true },
  ];

  it("indexes the timed ones, the first in a second or tenth winning", () => {
    const { bySecond, byTenths } = subtitleIndex(subtitles);
    expect([...bySecond]).toEqual([
      [0, 1],
      [200, 3],
      [6, 5],
    ]);
    expect([...byTenths]).toEqual([
      [0, 1],
      [2004, 3],
      [63, 5],
    ]);
  });

  it.each([
    [0, 1],
    [5, null],
    [6.4, 2],
    [7, null],
    [Number.NaN, null],
  ])("subtitleAt(%d) is number %j", (time, number) => {
    expect(subtitleAt(subtitles, time)?.number ?? null).toBe(number);
  });

  it("moves subtitles into output time and drops the collapsed ones", () => {
    const moved = cutSubtitles(
      [
        { number: 1, text: "a", start: 12, end: 14, timed: true },
        { number: 2, text: "b", start: 19, end: 25, timed: true },
      ],
      [{ start: 10, end: 20 }],
    );
    expect(moved.map(({ number, start, end }) => [number, start, end])).toEqual([[2, 10, 15]]);
    expect(cutSubtitles(subtitles, [])).toBe(subtitles);
  });
});

describe("transcriptSubtitles", () => {
  it("gives the subtitles of whichever transcript and length it is asked for, one after another", () => {
    const first = "[00:00] One. Two.\n[00:10] Three.";
    const second = "[00:00] Другий текст.";
    const asked = [[first, 20], [first, 20], [second, 20], [second, 5], [first, 30], [first, null], [first, 30]] as const;
    for (const [transcript, length] of asked) {
      expect(transcriptSubtitles(transcript, length)).toEqual(buildSubtitles(splitSentences(transcript), length));
    }
  });
});
