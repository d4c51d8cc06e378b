import { describe, expect, it } from "vitest";
import { autoLayoutProject, layoutAudioLength, mergeProjectLayout, type AudioRecord, type ImageRecord } from "./layout";
import { makeTextClip, parseProject, type EditorClip, type EditorProject, type MediaClip } from "./project";
import type { Subtitle } from "./subtitles";

const track = (id: string, duration: number | null, source = "original"): AudioRecord => ({ id, name: id, url: `u/${id}`, duration, source });
const image = (name: string): ImageRecord => ({ id: name, name, url: `i/${name}` });
const subtitle = (number: number, start: number, end: number, timed = true): Subtitle => ({ number, text: "s", start, end, timed });
const placed = (clips: EditorClip[], kind: string) =>
  clips.filter((clip) => clip.kind === kind).map((clip) => [(clip as MediaClip).file, clip.start, +(clip.start + clip.duration).toFixed(4)]);

describe("autoLayoutProject: audio", () => {
  it.each([
    ["original tracks end to end", [track("a", 60), track("b", 40)], [["audio:a", 0, 60], ["audio:b", 60, 100]], 100],
    ["only the merged track", [track("a", 60), track("m", 100, "merged"), track("b", 40)], [["audio:m", 0, 100]], 100],
    ["no unmeasured or empty track", [track("a", null), track("b", 0), track("c", 7)], [["audio:c", 0, 7]], 7],
  ])("places %s", (_, audio, clips, length) => {
    expect(placed(autoLayoutProject(audio, [], []).clips, "audio")).toEqual(clips);
    expect(layoutAudioLength(audio)).toBe(length);
  });
});

describe("autoLayoutProject: pictures", () => {
  const timed = [subtitle(1, 0, 5), subtitle(2, 5, 6), subtitle(3, 6, 10)];

  it("skips variants and pictures within 0.2 seconds, and moves the first to 0", () => {
    const images = ["00-06", "00-05b", "00-05 (2)", "00-05"].map(image);
    expect(placed(autoLayoutProject([track("a", 10)], images, timed).clips, "image")).toEqual([
      ["image:00-05", 0, 6],
      ["image:00-06", 6, 10],
    ]);
  });

  // Of two pictures at one start the first by name is placed, whatever the list's order.
  it.each([
    ["in name order", ["00-00", "00-02", "00-02 (2)", "00-05", "00-10"]],
    ["out of order at the end", ["00-00", "00-02", "00-02 (2)", "00-10", "00-05"]],
    ["backwards", ["00-10", "00-05", "00-02 (2)", "00-02", "00-00"]],
  ])("lays out the pictures the same when listed %s", (_, names) => {
    expect(placed(autoLayoutProject([track("a", 12)], names.map(image), timed).clips, "image")).toEqual([
      ["image:00-00", 0, 2],
      ["image:00-02", 2, 5],
      ["image:00-05", 5, 10],
      ["image:00-10", 10, 12],
    ]);
  });

  it.each([
    ["a timed subtitle in that tenth", [subtitle(1, 0, 1), subtitle(2, 200.43, 210)], 200.43],
    ["no timed subtitle in that tenth", [subtitle(1, 0, 1), subtitle(2, 200.43, 210, false)], 200.4],
  ])("starts 03-20.4 by %s", (_, subtitles, start) => {
    const clips = autoLayoutProject([], [image("00-00"), image("03-20.4")], subtitles).clips;
    expect(clips[1].start).toBe(start);
  });

  it("starts a numbered picture at its subtitle, even an estimated one", () => {
    const subtitles = [subtitle(1, 0, 3), ...[2, 3, 4, 5, 6, 7].map((n) => subtitle(n, n * 3, n * 3 + 3, false))];
    const clips = autoLayoutProject([], [image("cover"), image("1"), image("7")], subtitles).clips;
    expect(placed(clips, "image")).toEqual([
      ["image:1", 0, 21],
      ["image:7", 21, 26],
    ]);
  });

  it("leaves out a picture starting in the audio's last 0.2 seconds", () => {
    const clips = autoLayoutProject([track("a", 10)], [image("00-00"), image("00-09.9")], [subtitle(1, 0, 10)]).clips;
    expect(placed(clips, "image")).toEqual([["image:00-00", 0, 10]]);
  });

  it.each([
    ["past the subtitles", 12, 12],
    ["at least 5 seconds", 2, 5],
  ])("without audio, lasts to the subtitles' end or %s", (_, subtitleEnd, end) => {
    const clips = autoLayoutProject(null, [image("00-03")], [subtitle(1, 0, subtitleEnd)]).clips;
    expect(placed(clips, "image")).toEqual([["image:00-03", 0, end]]);
  });

  it("builds a fresh project with the default settings", () => {
    expect(autoLayoutProject([], [], [])).toEqual(parseProject({ version: 1, clips: [] }));
  });
});

describe("mergeProjectLayout", () => {
  it("replaces the layout's clips, cut as stored, and keeps the rest", () => {
    const layout = autoLayoutProject([track("a", 30)], [image("00-00")], [subtitle(1, 0, 30)]);
    const text = { ...makeTextClip(1), id: "text" };
    const overlay: MediaClip = { ...(layout.clips[1] as MediaClip), id: "overlay", track: "overlay" };
    const manualVideo: MediaClip = { ...(layout.clips[0] as MediaClip), id: "video", kind: "video", track: "main", file: "video:1" };
    const stale: MediaClip = { ...(layout.clips[0] as MediaClip), id: "old-audio", duration: 3 };
    const project: EditorProject = {
      ...layout,
      clips: [stale, text, overlay, { ...layout.clips[1], id: "old-image" }, manualVideo],
      motion: { ...layout.motion, mode: "pan" },
      cuts: [{ start: 10, end: 20 }],
    };
    const merged = mergeProjectLayout(project, layout);
    expect(merged.clips.map((clip) => clip.id).slice(0, 3)).toEqual(["text", "overlay", "video"]);
    expect(placed(merged.clips.slice(3), "audio")).toEqual([
      ["audio:a", 0, 10],
      ["audio:a", 10, 20],
    ]);
    expect(placed(merged.clips.slice(3), "image")).toEqual([["image:00-00", 0, 20]]);
    expect(merged.motion.mode).toBe("pan");
  });
});
