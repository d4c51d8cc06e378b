import { beforeEach, describe, expect, it, vi } from "vitest";
import { loadFiles, loadProject } from "./editor-api";
import { openEditor } from "./opening";
import { makeTextClip, parseProject } from "./project";

vi.mock("./editor-api", async (original) => ({
  ...(await original<typeof import("./editor-api")>()),
  loadFiles: vi.fn(),
  loadProject: vi.fn(),
}));

const transcript = "[00:00] One.\n[00:04] Two.";
const lists = {
  audio: [{ id: "a", name: "voice", url: "u/a", duration: 10, source: "original" }],
  videos: [],
  images: [{ id: "i0", name: "00-00", url: "u/i0" }, { id: "i4", name: "00-04", url: "u/i4" }],
};
const stored = { version: 1, clips: [{ ...makeTextClip(2), id: "kept" }], cuts: [{ start: 1, end: 2 }] };
const summary = (clips: { kind: string; start: number; duration: number }[]) => clips.map((c) => [c.kind, c.start, c.duration]);

beforeEach(() => {
  vi.clearAllMocks();
  vi.mocked(loadFiles).mockResolvedValue({ lists, error: null });
  vi.mocked(loadProject).mockResolvedValue(stored);
});

describe("openEditor", () => {
  it("merges the stored document with a fresh layout the first time, subtitles in output time", async () => {
    const opened = await openEditor("v", { transcript, images: [], project: null });
    expect(summary(opened.project.clips)).toEqual([
      ["text", 2, 3],
      ["audio", 0, 1],
      ["audio", 1, 8],
      ["image", 0, 3],
      ["image", 3, 6],
    ]);
    expect(opened.subtitles.map((s) => [s.start, s.end])).toEqual([
      [0, 3],
      [3, 9],
    ]);
    expect(opened.files.map((f) => f.key)).toEqual(["audio:a", "image:i0", "image:i4"]);
    expect(opened.error).toBeNull();
  });

  it("later merges the project in memory and reads no stored document", async () => {
    const inMemory = parseProject({ version: 1, clips: [] })!;
    const opened = await openEditor("v", { transcript, images: [], project: inMemory });
    expect(loadProject).not.toHaveBeenCalled();
    expect(opened.project.clips.map((c) => c.kind)).toEqual(["audio", "image", "image"]);
  });

  it("lays out the page's pictures without audio when the lists fail, and says why", async () => {
    vi.mocked(loadFiles).mockResolvedValue({ lists: null, error: "Could not load the editor data (500)." });
    vi.mocked(loadProject).mockResolvedValue({ version: "1" });
    const opened = await openEditor("v", { transcript, images: [lists.images[1]], project: null });
    expect(summary(opened.project.clips)).toEqual([["image", 0, 5]]);
    expect(opened.error).toBe("Could not load the editor data (500).");
    expect(opened.lists).toBeNull();
  });
});
