import { describe, expect, it } from "vitest";
import {
  editPrompt,
  imagePromptsText,
  keepUnsavedPrompts,
  promptsUpdate,
  readScenes,
  relatedClips,
  sceneTimesText,
  withoutClip,
  type StoredScene,
} from "./scene-rules";

const scene = (key: string, extra: Partial<StoredScene> = {}): StoredScene => ({
  number: 1,
  key,
  start: null,
  end: null,
  duration: null,
  text: "",
  images: [],
  videos: [],
  imageItems: [],
  videoItems: [],
  imagePrompt: "",
  imageAnimationPrompt: "",
  videoPrompt: "",
  ...extra,
});

describe("the stored list", () => {
  it("reads missing prompts and lists as empty, and any other answer as no scenes", () => {
    expect(readScenes({ scenes: [{ number: 2, key: "00-07", text: "Hi.", start: "00:07", imagePrompt: "sea" }] })).toEqual([
      scene("00-07", { number: 2, text: "Hi.", start: "00:07", imagePrompt: "sea" }),
    ]);
    expect([readScenes(null), readScenes({ scenes: "x" }), readScenes({ scenes: [null] })]).toEqual([[], [], []]);
  });

  it("a reload keeps the shown prompts of the keys not stored yet, and takes the rest as stored", () => {
    const shown = [scene("a", { imagePrompt: "typed", videoPrompt: "v" }), scene("b", { imagePrompt: "old" })];
    const loaded = [scene("b", { imagePrompt: "stored" }), scene("a", { imagePrompt: "stale", text: "new text" }), scene("c")];
    expect(keepUnsavedPrompts(loaded, shown, new Set(["a", "gone"]))).toEqual([
      scene("b", { imagePrompt: "stored" }),
      scene("a", { imagePrompt: "typed", videoPrompt: "v", text: "new text" }),
      scene("c"),
    ]);
    expect(keepUnsavedPrompts(loaded, null, new Set(["a"]))).toBe(loaded);
  });
});

describe("prompt edits", () => {
  it("the update carries the three prompts of the taken keys only, the video prompt as loaded", () => {
    const list = [scene("a", { imagePrompt: "sea", videoPrompt: "pan" }), scene("b", { imageAnimationPrompt: "zoom" }), scene("c")];
    expect(promptsUpdate(list, ["b", "a", "missing"])).toEqual({
      prompts: {
        a: { imagePrompt: "sea", imageAnimationPrompt: "", videoPrompt: "pan" },
        b: { imagePrompt: "", imageAnimationPrompt: "zoom", videoPrompt: "" },
      },
    });
  });

  it("an edit shows on every scene of its key, so the update sends what was typed", () => {
    const list = editPrompt([scene("04-24", { number: 1 }), scene("04-24", { number: 2 }), scene("05-00")], "04-24", "imagePrompt", "x");
    expect(list.map((s) => s.imagePrompt)).toEqual(["x", "x", ""]);
    expect(promptsUpdate(list, ["04-24"]).prompts["04-24"].imagePrompt).toBe("x");
  });

  it("the prompts text joins the trimmed image prompts in scene order, leaving out the empty ones", () => {
    const list = [scene("a", { imagePrompt: "  sea  " }), scene("b", { imagePrompt: " \n " }), scene("c", { imagePrompt: "sky\nblue" })];
    expect(imagePromptsText(list)).toBe("sea\n\nsky\nblue");
    expect(imagePromptsText([scene("a")])).toBe("");
  });
});

describe("clips", () => {
  const clips = ["00-07_1", "00-07_2", "00-07", "00-07_x", "00-07b", "00-07_", "00-07_3a", "00-0"].map((name, i) => ({ id: `c${i}`, name }));

  it("a picture's clips carry its name, alone or with _ and digits, in any letter case", () => {
    expect(relatedClips("00-07", clips).map((clip) => clip.name)).toEqual(["00-07_1", "00-07_2", "00-07"]);
    expect(relatedClips("Frame", [{ name: "frame_12" }, { name: "FRAME" }])).toHaveLength(2);
  });

  it("a deleted clip leaves every scene that lists it", () => {
    const clip = { id: "c1", name: "00-07_1", type: "video/mp4", size: 1, url: "u", createdAt: "" };
    const list = [scene("a", { videoItems: [clip] }), scene("b")];
    const after = withoutClip(list, "c1");
    expect(after[0].videoItems).toEqual([]);
    expect(after[1]).toBe(list[1]);
  });
});

it.each([
  [{ start: null, end: "00:09" }, "—"],
  [{ start: "00:07", end: null }, "00:07 – …"],
  [{ start: "00:07", end: "00:09.5" }, "00:07 – 00:09.5"],
])("a scene timed %j shows %s", (times, text) => {
  expect(sceneTimesText(times)).toBe(text);
});
