import { afterEach, describe, expect, it, vi } from "vitest";
import { languageSent, setLanguage } from "../lib/i18n";
import { jsonAnswer, stubFetch } from "../test/fetch-stub";
import { editorFiles, loadFiles, loadProject, saveProject } from "./editor-api";
import { parseProject } from "./project";

vi.mock("../lib/duration-probe", () => ({
  probeDuration: vi.fn(async (url: string) => (url.includes("broken") ? null : 12.5)),
}));

const apiUrl = "http://api.test/channels/c/videos/v";

afterEach(async () => {
  stubFetch(jsonAnswer(204));
  setLanguage("en");
  await languageSent();
  vi.unstubAllGlobals();
});

describe("loadProject", () => {
  it.each([
    ["the stored document", jsonAnswer(200, { project: { version: 1, clips: "odd" } }), { version: 1, clips: "odd" }],
    ["none stored", jsonAnswer(200, { project: null }), null],
    ["a missing video", jsonAnswer(404, { error: "Video not found." }), null],
    ["a storage refusal", jsonAnswer(503, { error: "No folder.", code: "storage" }), null],
    ["a body that is not JSON", new Response("<html>", { status: 200 }), null],
    ["an answer of another shape", jsonAnswer(200, [1]), null],
  ])("gives %s", async (_, answer, expected) => {
    const { seen } = stubFetch(answer);
    expect(await loadProject(apiUrl)).toEqual(expected);
    expect(seen[0].url).toBe(`${apiUrl}/editor/project`);
  });

  it("gives null when no answer comes", async () => {
    vi.stubGlobal("fetch", () => Promise.reject(new TypeError("Failed to fetch")));
    expect(await loadProject(apiUrl)).toBeNull();
  });
});

describe("saveProject", () => {
  const project = parseProject({ version: 1, clips: [] })!;

  it("puts the whole project as JSON", async () => {
    const { seen } = stubFetch(new Response(null, { status: 204 }));
    await saveProject(apiUrl, project);
    expect([seen[0].method, seen[0].headers.get("Content-Type"), JSON.parse(String(seen[0].body))]).toEqual([
      "PUT",
      "application/json",
      project,
    ]);
  });

  it.each([
    ["en", jsonAnswer(413, { error: "The project is too big." }), "The project is too big."],
    ["en", new Response("<html>", { status: 502 }), "Could not save the project (502)."],
    ["uk", jsonAnswer(500, {}), "Не вдалося зберегти проєкт (500)."],
    ["en", jsonAnswer(404, { error: "Video not found." }), "Video not found."],
  ] as const)("in %s, a refusal rejects with its text", async (language, answer, message) => {
    stubFetch(jsonAnswer(204));
    setLanguage(language);
    stubFetch(answer);
    await expect(saveProject(apiUrl, project)).rejects.toThrow(message);
  });

  it("rejects with the failure's own message when no answer comes", async () => {
    vi.stubGlobal("fetch", () => Promise.reject(new TypeError("Load failed")));
    await expect(saveProject(apiUrl, project)).rejects.toThrow("Load failed");
  });
});

describe("loadFiles", () => {
  const lists: Record<string, unknown> = {
    "/audio": [{ id: "a", name: "voice", url: "u/a", duration: null, source: "original" }, { id: "b", name: "bad", url: "u/broken", duration: 99, source: "merged" }],
    "/editor/videos": [{ id: "scene-1", name: "video/1", url: "u/v" }],
    "/images": [{ id: "i", name: "00-00", url: "u/i" }],
  };
  const answerLists = (overrides: Record<string, Response> = {}) =>
    stubFetch((request) => {
      const path = request.url.slice(apiUrl.length);
      return overrides[path] ?? jsonAnswer(200, lists[path]);
    });

  it("gives the lists with measured durations, and the editor's file list in its order", async () => {
    answerLists();
    const loaded = await loadFiles(apiUrl);
    expect(loaded.error).toBeNull();
    expect(loaded.lists!.audio.map((track) => track.duration)).toEqual([12.5, null]);
    expect(loaded.lists!.videos[0].duration).toBe(12.5);
    const files = editorFiles(loaded.lists!.videos, loaded.lists!.audio, loaded.lists!.images);
    expect(files).toEqual([
      { key: "video:scene-1", kind: "video", name: "video/1", url: "u/v", duration: 12.5 },
      { key: "audio:a", kind: "audio", name: "voice", url: "u/a", duration: 12.5, source: "original" },
      { key: "audio:b", kind: "audio", name: "bad", url: "u/broken", source: "merged" },
      { key: "image:i", kind: "image", name: "00-00", url: "u/i" },
    ]);
  });

  it.each([
    ["en", { "/images": jsonAnswer(500, { error: "Disk on fire." }) }, "Could not load the editor data (500)."],
    ["uk", { "/editor/videos": jsonAnswer(404, { error: "Video not found." }) }, "Не вдалося завантажити дані редактора (404)."],
  ] as const)("in %s, a refused list gives the load failure with its status", async (language, overrides, error) => {
    stubFetch(jsonAnswer(204));
    setLanguage(language);
    answerLists(overrides);
    expect(await loadFiles(apiUrl)).toEqual({ lists: null, error });
  });

  it("gives the failure's own message when no answer comes", async () => {
    vi.stubGlobal("fetch", () => Promise.reject(new TypeError("Failed to fetch")));
    expect(await loadFiles(apiUrl)).toEqual({ lists: null, error: "Failed to fetch" });
  });
});
