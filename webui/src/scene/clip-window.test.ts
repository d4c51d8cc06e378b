import { describe, expect, it } from "vitest";
import { clipsBetween } from "./clip-window";
import { defaultTransitions, makeMediaClip, makeTextClip, type EditorClip, type Transitions } from "./project";

const media = (id: string, kind: "image" | "video" | "audio", track: EditorClip["track"], start: number, duration: number): EditorClip => ({
  ...makeMediaClip({ key: `${kind}:${id}`, kind, name: id, url: id }, start, track),
  id,
  duration,
});

const text = (id: string, start: number, duration: number): EditorClip => ({ ...makeTextClip(start), id, text: id, duration });

// Pictures of 4 s back to back, a title over the whole hour, an overlay, a video and the sound.
const clips: EditorClip[] = [
  media("sound", "audio", "audio", 0, 3600),
  ...Array.from({ length: 900 }, (_, i) => media(`p${i}`, "image", "main", i * 4, 4)),
  text("title", 0, 3600),
  media("logo", "image", "overlay", 100, 70),
  media("clip", "video", "main", 3600, 10),
];

const ids = (from: number, to: number, transitions: Transitions = defaultTransitions) =>
  clipsBetween(clips, transitions, from, to).map((span) => span.clip.id);

describe("clipsBetween", () => {
  it.each([
    // A crossfade keeps the outgoing picture drawn for its length after its end.
    ["at 4.2, within the crossfade", 4.2, 4.21, ["p0", "p1", "title"]],
    ["at 4.5, the crossfade done", 4.5, 4.51, ["p1", "title"]],
    ["the next 5 seconds from 10", 10, 15, ["p2", "p3", "title"]],
    ["an overlay longer than a minute, from its middle", 150, 150.5, ["p37", "title", "logo"]],
    ["the picture ending where the video starts, and the video", 3599, 3605, ["p899", "title", "clip"]],
    ["past the end", 3610, 3620, []],
  ])("%s", (_, from, to, expected) => {
    expect(ids(from, to)).toEqual(expected);
  });

  it("through black, a picture is not drawn past its end", () => {
    expect(ids(4.2, 4.21, { ...defaultTransitions, type: "black" })).toEqual(["p1", "title"]);
  });

  it("gives each clip's place in the list and its drawn span", () => {
    expect(clipsBetween(clips, defaultTransitions, 8, 8.1).map(({ clip, ...span }) => [clip.id, span])).toEqual([
      ["p1", { position: 2, start: 4, end: 8.5 }],
      ["p2", { position: 3, start: 8, end: 12.5 }],
      ["title", { position: 901, start: 0, end: 3600 }],
    ]);
  });

  it("follows an edit: a new list is indexed afresh", () => {
    // Moved to where p499 ends, it is p499's neighbour: p499 crossfades into it.
    const moved = clips.map((clip) => (clip.id === "p2" ? { ...clip, start: 2000 } : clip));
    expect(clipsBetween(moved, defaultTransitions, 2000, 2000.1).map((span) => span.clip.id)).toEqual(["p2", "p499", "p500", "title"]);
    expect(ids(2000, 2000.1)).toEqual(["p499", "p500", "title"]);
  });
});
