import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch } from "../test/fetch-stub";
import { languageSent, setLanguage } from "./i18n";
import {
  buildScenes,
  fileNameScene,
  fileNameTime,
  formatDuration,
  formatSize,
  formatTimeCode,
  parseTimeCode,
  pickTranscriptionTrack,
  sceneKeyMap,
  sceneTimings,
  sniffAudioType,
  sniffImageType,
  sourceLabel,
  splitSentences,
  timeKey,
  timeKeyWithTenths,
} from "./transcript";

const example = ["[00:00] Intro", "[00:07] First sentence. Second sentence.", "[00:12]", "Third sentence.", "[00:12.5] Fourth sentence."].join(
  "\n",
);

describe("buildScenes", () => {
  it("gives the worked example's scene list with a total", () => {
    expect(buildScenes(example, 20)).toEqual([
      { number: 1, key: "00-00", start: "00:00", end: "00:07", duration: 7, text: "Intro" },
      { number: 2, key: "00-07", start: "00:07", end: "00:12", duration: 5, text: "First sentence." },
      { number: 3, key: "3", start: null, end: "00:12", duration: null, text: "Second sentence." },
      { number: 4, key: "00-12", start: "00:12", end: "00:12.5", duration: 0.5, text: "Third sentence." },
      { number: 5, key: "00-12.5", start: "00:12.5", end: "00:20", duration: 7.5, text: "Fourth sentence." },
    ]);
  });

  it("leaves the last scene open without a total, and keeps the record's key order", () => {
    const scenes = buildScenes(example.replaceAll("\n", "\r\n"), null);
    expect(scenes.at(-1)).toEqual({ number: 5, key: "00-12.5", start: "00:12.5", end: null, duration: null, text: "Fourth sentence." });
    expect(Object.keys(scenes[0])).toEqual(["number", "key", "start", "end", "duration", "text"]);
  });

  it.each([
    ["empty", ""],
    ["blank", " \n\t\r\n "],
    ["not a string", 42 as unknown as string],
  ])("gives an empty list for a %s transcript", (_, text) => {
    expect(JSON.stringify(buildScenes(text, 10))).toBe("[]");
  });

  it("never throws on odd text", () => {
    for (const text of ["[", "[00:07", "(00:07]", "[99:99:99:99]", "—-->", "\u0000\u2028[00:07 -->]", "А. Б. В."]) {
      expect(() => buildScenes(text, 5)).not.toThrow();
    }
  });

  it.each([
    ["the same second twice", "[00:07] A.\n[00:07] B.", ["00-07", "00-07.0"]],
    ["a later, lower tenth", "[00:07.9] A.\n[00:07.3] B.", ["00-07", "00-07.3"]],
    // Kept as the backend expects: a third sentence in the same tenth repeats the second's key.
    ["three in one tenth", "[00:07.1] A.\n[00:07.1] B.\n[00:07.15] C.", ["00-07", "00-07.1", "00-07.1"]],
    ["untimed sentences", "A.\n[00:03] B.", ["1", "00-03"]],
  ])("keys: %s", (_, text, keys) => {
    expect([...sceneKeyMap(splitSentences(text)).values()]).toEqual(keys);
  });
});

describe("splitSentences", () => {
  it.each([
    ["two marker-only lines", "[00:01]\n[00:02]", [{ number: 1, time: "00:01", text: "" }]],
    ["a marker line after the last sentence", "Hello.\n[00:05]", [{ number: 1, time: null, text: "Hello. [00:05]" }]],
    ["an initial inside a line", "Poems by T. Shevchenko.", [{ number: 1, time: null, text: "Poems by T. Shevchenko." }]],
    [
      "an initial at a line's end",
      "Poems by T.\nShevchenko wrote them.",
      [
        { number: 1, time: null, text: "Poems by T." },
        { number: 2, time: null, text: "Shevchenko wrote them." },
      ],
    ],
    ["two leading markers", "[00:07] (00:08) Text here.", [{ number: 1, time: "00:07", text: "Text here." }]],
    ["a marker mid-sentence", "Text [00:07] here.", [{ number: 1, time: null, text: "Text [00:07] here." }]],
    ["a range, white space inside", "[ 00:07 --> 00:09 ] A.", [{ number: 1, time: "00:07 --> 00:09", text: "A." }]],
    ["brackets that do not pair", "[00:07) A.", [{ number: 1, time: null, text: "[00:07) A." }]],
    ["runs of white space", "  A   b\t c.  ", [{ number: 1, time: null, text: "A b c." }]],
    [
      "a Cyrillic initial and two sentences",
      "Автор Т. Шевченко. Друге речення.",
      [
        { number: 1, time: null, text: "Автор Т. Шевченко." },
        { number: 2, time: null, text: "Друге речення." },
      ],
    ],
  ])("%s", (_, text, sentences) => {
    expect(splitSentences(text)).toEqual(sentences);
  });
});

describe("sceneTimings", () => {
  const timings = (text: string, total: number | null = null) => sceneTimings(splitSentences(text), total);

  it.each([
    ["a range", "[00:07 - 00:09] A.", null, { startText: "00:07", endText: "00:09", duration: 2 }],
    ["a backwards range", "[00:09 --> 00:07] A.", null, { startText: "00:09", endText: "00:07", duration: null }],
    ["an en dash range", "[00:07–00:09.5] A.", null, { startText: "00:07", endText: "00:09.5", duration: 2.5 }],
    ["a comma fraction in round brackets", "(00:07,25) A.", 8, { startText: "00:07,25", endText: "00:08", duration: 0.75 }],
    ["a total not past the start", "[00:07] A.", 7, { startText: "00:07", endText: null, duration: null }],
  ])("%s", (_, text, total, timing) => {
    expect(timings(text, total)[0]).toEqual(timing);
  });

  it("gives an untimed sentence the next start as its end, but no duration", () => {
    expect(timings("A.\n[00:04] B.")[0]).toEqual({ startText: null, endText: "00:04", duration: null });
  });
});

describe("time codes", () => {
  it.each([
    ["00:07", 7],
    ["00:07,25", 7.25],
    ["1:02:03.5", 3723.5],
    [" 00:07.125 ", 7.125],
    ["7", null],
    ["00:7", null],
    ["00:07.1234", null],
    ["001:00", null],
    ["00:07 - 00:09", null],
  ])("parseTimeCode(%j) = %j", (text, seconds) => {
    expect(parseTimeCode(text)).toBe(seconds);
  });

  it.each([
    [7, "00:07"],
    [65.06, "01:05.1"],
    [65.04, "01:05"],
    [3723.5, "1:02:03.5"],
    [3600.96, "1:00:01"],
    [59.96, "01:00"],
  ])("formatTimeCode(%j) = %j", (seconds, text) => {
    expect(formatTimeCode(seconds)).toBe(text);
  });

  it.each([
    ["00:07.5", "00-07", "00-07.5"],
    ["1:02:03", "1-02-03", "1-02-03.0"],
    ["00:07,25 - 00:09", "00-07", "00-07.2"],
    ["00:07", "00-07", "00-07.0"],
    ["x00:07", null, null],
  ])("keys of %j", (time, key, withTenths) => {
    expect([timeKey(time), timeKeyWithTenths(time)]).toEqual([key, withTenths]);
  });
});

describe("file names", () => {
  const maps = {
    bySecond: new Map([
      [7, 2],
      [12, 4],
    ]),
    byTenths: new Map([[125, 5]]),
  };

  it.each([
    ["00-07.png", 2],
    ["00-07b.png", 2],
    ["00-07 (2).png", 2],
    ["00：07.png", 2],
    ["00-07.50.png", 2],
    ["00-12.5.png", 5],
    ["00-12.4.png", null],
    ["1-02-03.png", null],
    ["frame-3.jpg", 3],
    ["00a.png", 0],
    ["00-071.png", 0],
    ["cover.png", null],
  ])("%s points to scene %j", (name, scene) => {
    expect(fileNameScene(name, maps)).toBe(scene);
  });

  it.each([
    ["1-02-03", 3723],
    ["04-24.6", 264.6],
    ["00-07.50", 7],
    ["00-071", null],
    ["scene 7", null],
  ])("fileNameTime(%j) = %j", (name, seconds) => {
    expect(fileNameTime(name)).toBe(seconds);
  });
});

const bytes = (...parts: (string | number[])[]) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === "string" ? [...part].map((c) => c.charCodeAt(0)) : part)));
const zeros = (count: number) => new Array<number>(count).fill(0);
const box = (size: number) => [0, 0, 0, size];

describe("sniffers", () => {
  it.each([
    ["ID3", bytes("ID3", [4, 0]), "audio/mpeg"],
    ["fLaC", bytes("fLaC"), "audio/flac"],
    ["WAVE", bytes("RIFF", zeros(4), "WAVE"), "audio/wav"],
    ["Ogg Opus", bytes("OggS", zeros(24), "OpusHead"), "audio/ogg"],
    ["Ogg Vorbis", bytes("OggS", zeros(24), [1], "vorbis"), "audio/ogg"],
    ["Ogg FLAC", bytes("OggS", zeros(24), [0x7f], "FLAC"), "audio/ogg"],
    ["Ogg of another codec", bytes("OggS", zeros(24), "Speex   "), null],
    ["M4A as a compatible brand", bytes(box(24), "ftypisom", zeros(4), "mp42M4A "), "audio/mp4"],
    ["M4A past the box", bytes(box(20), "ftypisom", zeros(4), "mp42M4A "), null],
    ["a video MP4", bytes(box(24), "ftypisom", zeros(4), "isomavc1"), null],
    ["M4B as the major brand", bytes(box(16), "ftypM4B ", zeros(4)), "audio/mp4"],
    ["ADTS", bytes([0xff, 0xf1]), "audio/aac"],
    ["an MPEG frame", bytes([0xff, 0xfb]), "audio/mpeg"],
    ["a reserved MPEG layer", bytes([0xff, 0xe0]), null],
    ["too short", bytes("RI"), null],
  ])("sniffAudioType: %s", (_, data, type) => {
    expect(sniffAudioType(data)).toBe(type);
  });

  it.each([
    [bytes([0x89], "PNG\r\n"), "image/png"],
    [bytes([0xff, 0xd8, 0xff, 0xe0]), "image/jpeg"],
    [bytes("GIF89a"), "image/gif"],
    [bytes("RIFF", zeros(4), "WEBPVP8 "), "image/webp"],
    [bytes("RIFF", zeros(4), "WAVE"), null],
    [bytes([0x89]), null],
  ])("sniffImageType #%#", (data, type) => {
    expect(sniffImageType(data)).toBe(type);
  });
});

describe("formatters and tracks", () => {
  afterEach(async () => {
    stubFetch(jsonAnswer(204));
    setLanguage("en");
    await languageSent();
    vi.unstubAllGlobals();
  });

  it.each([
    ["en", 0, "1 KB"],
    ["en", 1_048_575, "1024 KB"],
    ["en", 1.5 * 1_048_576, "1.5 MB"],
    ["uk", 1.5 * 1_048_576, "1,5 МБ"],
    ["en", 52_428_800, "50 MB"],
    ["uk", 10_485_760, "10 МБ"],
    ["uk", 2048, "2 КБ"],
  ] as const)("formatSize in %s of %d", (language, size, text) => {
    stubFetch(jsonAnswer(204));
    setLanguage(language);
    expect(formatSize(size)).toBe(text);
  });

  it.each([
    [null, "—"],
    [Number.NaN, "—"],
    [59.6, "1:00"],
    [3723, "1:02:03"],
    [5, "0:05"],
  ])("formatDuration(%j) = %j", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });

  it("labels sources in both languages", () => {
    stubFetch(jsonAnswer(204));
    expect([sourceLabel("merged"), sourceLabel("original"), sourceLabel(undefined)]).toEqual(["Merged", "Original", "Original"]);
    setLanguage("uk");
    expect([sourceLabel("merged"), sourceLabel("x")]).toEqual(["Обʼєднане", "Оригінал"]);
  });

  it.each([
    [["a"], "m", "a"],
    [["a", "b"], "m", "m"],
    [["a", "b"], null, null],
    [[], "m", null],
  ])("pickTranscriptionTrack(%j, %j) = %j", (originals, merged, picked) => {
    expect(pickTranscriptionTrack(originals, merged)).toBe(picked);
  });
});
