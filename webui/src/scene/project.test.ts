import { describe, expect, it } from "vitest";
import {
  makeMediaClip,
  makeTextClip,
  mergeCuts,
  newClipId,
  parseProject,
  projectDuration,
  trackAccepts,
  type EditorClip,
  type EditorProject,
} from "./project";

const stored = (extra: Record<string, unknown> = {}, clips: unknown[] = []) => ({ version: 1, clips, ...extra });
const parsed = (extra: Record<string, unknown> = {}, clips: unknown[] = []) => parseProject(stored(extra, clips))!;
const clip = (fields: Record<string, unknown>) => ({ id: "a", kind: "image", track: "main", file: "image:1", ...fields });
const onlyClip = (fields: Record<string, unknown>) => parsed({}, [clip(fields)]).clips[0] as unknown as Record<string, unknown>;

describe("parseProject", () => {
  it.each([
    ["a number", 5],
    ["null", null],
    ["an array", [1]],
    ["a text version", { version: "1", clips: [] }],
    ["version 2", { version: 2, clips: [] }],
    ["clips as an object", { version: 1, clips: {} }],
    ["no clips", { version: 1 }],
  ])("rejects %s", (_, value) => {
    expect(parseProject(value)).toBeNull();
  });

  it("gives the defaults and nothing but the six keys", () => {
    const project = parsed({ extra: 1, subtitles: null, transitions: "x", motion: [] });
    expect(project).toEqual({
      version: 1,
      clips: [],
      subtitles: { enabled: false, fontSize: 48, bottom: 0.08 },
      transitions: { enabled: true, type: "crossfade", duration: 0.5 },
      motion: { enabled: true, mode: "zoom-in", amount: 0.03, smooth: true },
      cuts: [],
    });
    expect(Object.keys(project)).toEqual(["version", "clips", "subtitles", "transitions", "motion", "cuts"]);
  });

  it.each([
    ["a short duration", { duration: 0.05 }, { duration: 0.2 }],
    ["a negative start", { start: -3 }, { start: 0 }],
    ["text numbers", { start: "4", duration: null, x: Number.NaN, y: Infinity }, { start: 0, duration: 5, x: 0.5, y: 0.5 }],
    ["a loud volume", { volume: 3 }, { volume: 1 }],
    ["a negative volume", { volume: -1 }, { volume: 0 }],
    ["an unbounded scale", { scale: 40 }, { scale: 40 }],
    ["a negative offset", { offset: -2 }, { offset: 0 }],
    ["fit contain", { fit: "contain" }, { fit: "contain" }],
    ["another fit", { fit: "fill" }, { fit: "cover" }],
  ])("reads a media clip with %s", (_, fields, expected) => {
    expect(onlyClip(fields)).toMatchObject(expected);
  });

  it("keeps a media clip's kind and key order, and drops unknown keys", () => {
    const read = onlyClip({ kind: "video", track: "overlay", junk: true });
    expect(Object.keys(read)).toEqual(["id", "kind", "track", "start", "duration", "file", "offset", "fit", "scale", "x", "y", "volume"]);
    expect(read.kind).toBe("video");
  });

  it.each([
    ["upper-case colour", { color: "#A1B2C3" }, { color: "#A1B2C3" }],
    ["a colour name", { color: "red" }, { color: "#ffffff" }],
    ["a short colour", { color: "#fff" }, { color: "#ffffff" }],
    ["a truthy background", { background: "yes" }, { background: false }],
    ["a background", { background: true }, { background: true }],
    ["a huge size", { fontSize: 5000 }, { fontSize: 5000 }],
    ["no text", {}, { text: "", fontSize: 72, x: 0.5, y: 0.2 }],
  ])("reads a text clip with %s", (_, fields, expected) => {
    expect(onlyClip({ kind: "text", track: "text", ...fields })).toMatchObject(expected);
  });

  it("drops clips that are not sound", () => {
    const clips = parsed({}, [
      clip({ id: 1 }),
      clip({ id: "no-track", track: "side" }),
      clip({ id: "shape", kind: "shape" }),
      clip({ id: "no-file", file: 3 }),
      clip({ id: "text-on-overlay", kind: "text", track: "overlay" }),
      clip({ id: "audio-on-overlay", kind: "audio", track: "overlay" }),
      clip({ id: "video-on-audio", kind: "video", track: "audio" }),
      "clip",
      clip({ id: "kept", file: "image:missing" }),
    ]).clips;
    expect(clips.map((c) => c.id)).toEqual(["kept"]);
  });

  it("gives a repeated id a new one and lets the first keep its own", () => {
    const ids = parsed({}, [clip({ id: "x" }), clip({ id: "y" }), clip({ id: "x", start: 9 })]).clips.map((c) => c.id);
    expect(ids.slice(0, 2)).toEqual(["x", "y"]);
    expect(new Set(ids).size).toBe(3);
  });

  it.each([
    ["a long transition", { transitions: { duration: 5 } }, "transitions", { duration: 2 }],
    ["a short transition", { transitions: { duration: 0 } }, "transitions", { duration: 0.2 }],
    ["an unknown type", { transitions: { type: "wipe", enabled: 0 } }, "transitions", { type: "crossfade", enabled: true }],
    ["no motion amount", { motion: { amount: 0 } }, "motion", { amount: 0.03 }],
    ["a large motion amount", { motion: { amount: 1 } }, "motion", { amount: 0.3 }],
    ["smooth missing", { motion: { mode: "pan" } }, "motion", { smooth: true, mode: "pan" }],
    ["smooth false", { motion: { smooth: false } }, "motion", { smooth: false }],
    ["smooth falsy", { motion: { smooth: 0 } }, "motion", { smooth: true }],
    ["subtitles enabled missing", { subtitles: { fontSize: 300, bottom: -1 } }, "subtitles", { enabled: false, fontSize: 300, bottom: -1 }],
  ] as const)("reads %s", (_, extra, group, expected) => {
    expect(parsed(extra)[group]).toMatchObject(expected);
  });

  it("merges and cleans stored cuts", () => {
    const cuts = [{ start: 5, end: 7 }, { start: 2, end: 5 }, { start: 3, end: 3 }, { start: -1, end: 2 }, { end: 9 }, "x", { start: 8, end: 9, note: 1 }];
    expect(parsed({ cuts }).cuts).toEqual([
      { start: 2, end: 7 },
      { start: 8, end: 9 },
    ]);
    expect(parsed({ cuts: { start: 1, end: 2 } }).cuts).toEqual([]);
  });
});

describe("clip helpers", () => {
  const files = {
    image: { key: "image:1", kind: "image", name: "a", url: "u", duration: 9 },
    audio: { key: "audio:1", kind: "audio", name: "b", url: "u", duration: 42 },
    video: { key: "video:1", kind: "video", name: "c", url: "u" },
  } as const;

  it.each([
    ["image", undefined, "main", 5],
    ["audio", undefined, "audio", 42],
    ["video", "overlay", "overlay", 5],
  ] as const)("makeMediaClip for an %s file", (kind, track, expectedTrack, duration) => {
    const made = makeMediaClip(files[kind], 3, track);
    expect(made).toMatchObject({ kind, track: expectedTrack, start: 3, duration, file: files[kind].key, offset: 0, fit: "cover", scale: 1, x: 0.5, y: 0.5, volume: 1 });
  });

  it("makes text clips with the defaults", () => {
    expect(makeTextClip(2)).toMatchObject({ kind: "text", track: "text", start: 2, duration: 3, text: "Text", fontSize: 72, color: "#ffffff", x: 0.5, y: 0.2, background: false });
  });

  it("makes distinct identifiers", () => {
    const ids = Array.from({ length: 50 }, newClipId);
    expect(new Set(ids).size).toBe(50);
    expect(ids[0]).toMatch(/^c[0-9a-z]+$/);
  });

  it.each([
    ["audio", "audio", true],
    ["overlay", "audio", false],
    ["text", "text", true],
    ["main", "text", false],
    ["main", "image", true],
    ["overlay", "video", true],
    ["audio", "image", false],
    ["text", "video", false],
  ] as const)("trackAccepts(%s, %s) is %s", (track, kind, accepts) => {
    expect(trackAccepts(track, kind)).toBe(accepts);
  });

  it("measures the project by its clips and the subtitles given", () => {
    const clips = [makeTextClip(2), { ...makeTextClip(1), duration: 10 }] as EditorClip[];
    expect(projectDuration([])).toBe(0);
    expect(projectDuration(clips)).toBe(11);
    expect(projectDuration(clips, [{ end: 30 }])).toBe(30);
  });

  it("merges cuts that overlap or touch", () => {
    expect(mergeCuts([{ start: 5, end: 6 }, { start: 1, end: 2 }, { start: 2, end: 3 }, { start: 5.5, end: 9 }])).toEqual([
      { start: 1, end: 3 },
      { start: 5, end: 9 },
    ]);
  });

  it("round-trips a built project unchanged", () => {
    const project: EditorProject = parsed({}, [clip({}), { ...makeTextClip(1), id: "t" }]);
    expect(parseProject(JSON.parse(JSON.stringify(project)))).toEqual(project);
  });
});
