import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, expect, it, vi } from "vitest";
import { buildScenes } from "../../lib/transcript";
import { ConfirmProvider } from "../../lib/ui";
import { jsonAnswer, stubFetch, type SeenRequest } from "../../test/fetch-stub";
import type { AudioManagerProps } from "./audio/AudioManager";
import { EditVideoPage, editAction, editLoader, shouldRevalidate } from "./VideoEditor";

// The audio step as far as the page sees it: the transcript field and a job that finishes.
vi.mock("./audio/AudioManager", () => ({
  AudioManager: ({ transcript, onTranscriptChange, onTranscribed }: AudioManagerProps) => (
    <>
      {/* The page hears typing through the form, as from the real field; a result replaces the field. */}
      <textarea key={transcript} aria-label="transcript" name="transcript" defaultValue={transcript} />
      <button
        type="button"
        onClick={() => {
          onTranscriptChange("[00:00] Stamped. [00:04] Again.");
          onTranscribed("[00:00] Stamped. [00:04] Again.");
        }}
      >
        finish the job
      </button>
    </>
  ),
}));

// The editor as the page sees it: its module arrives when the test lets it, and it counts its mounts.
const editorModule = vi.hoisted(() => {
  let release!: () => void;
  const ready = new Promise<void>((resolve) => (release = resolve));
  return { ready, release, mounts: 0 };
});
vi.mock("./editor/VideoEditorTab", async () => {
  await editorModule.ready;
  const { useEffect } = await import("react");
  return {
    VideoEditorTab: ({ active, onRendered }: { active: boolean; onRendered: () => void }) => {
      useEffect(() => {
        editorModule.mounts += 1;
      }, []);
      return (
        <button type="button" onClick={onRendered}>
          {active ? "editor shown" : "editor hidden"}
        </button>
      );
    },
  };
});

const V = "http://api.test/channels/c%201/videos/v%2F1";
let editorVideos: { id: string }[] = [];

const video = {
  id: "v/1",
  channelId: "c 1",
  title: "A video",
  script: "Stamped. Again.",
  transcript: "[00:00] Old.",
  generationResult: "",
  createdAt: "2026-12-01T10:00:00.000Z",
  updatedAt: "2026-12-01T10:00:00.000Z",
  uploaded: false,
  uploadedAt: null,
  thumbnailUrl: null,
};

function backend(request: SeenRequest): Response | Promise<Response> {
  const { url, method } = request;
  if (method === "PATCH" && url === V) return jsonAnswer(200, { ...video, updatedAt: "2026-12-02T10:00:00.000Z" });
  if (method === "PUT" && url === V + "/scenes") return jsonAnswer(200, { scenes: [] });
  const answers: Record<string, unknown> = {
    "http://api.test/channels/c%201": { id: "c 1", name: "Channel" },
    [V]: video,
    [V + "/audio"]: [],
    [V + "/images"]: [],
    "http://api.test/settings": { elevenLabsKeys: [] },
    "http://api.test/channels/c%201/settings": { days: null, elevenLabs: null, scenesGenerationPrompts: [] },
    [V + "/scenes"]: { scenes: [] },
    [V + "/editor/videos"]: editorVideos,
  };
  return url in answers ? jsonAnswer(200, answers[url]) : jsonAnswer(404, { error: "unknown " + url });
}

function renderPage() {
  const router = createMemoryRouter(
    [
      {
        path: "/channels/:channelId/videos/:id/edit",
        loader: editLoader,
        action: editAction,
        shouldRevalidate,
        Component: EditVideoPage,
        HydrateFallback: () => null,
      },
    ],
    { initialEntries: ["/channels/c%201/videos/v%2F1/edit?tab=audio"] },
  );
  render(
    <ConfirmProvider>
      <RouterProvider router={router} />
    </ConfirmProvider>,
  );
}

afterEach(() => {
  // The page goes before the stub, so none of its requests reaches the real fetch.
  cleanup();
  vi.unstubAllGlobals();
  editorVideos = [];
});

it("loads its six records at once, at addresses that keep the ids whole", async () => {
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  const { seen } = stubFetch(async (request) => {
    await held;
    return backend(request);
  });
  renderPage();
  await waitFor(() => expect(seen.length).toBe(6));
  release();
  await screen.findByRole("tablist");
  expect(seen.slice(0, 6).map((request) => request.url).sort()).toEqual(
    [
      "http://api.test/channels/c%201",
      "http://api.test/channels/c%201/settings",
      "http://api.test/settings",
      V,
      V + "/audio",
      V + "/images",
    ].sort(),
  );
});

it("a finished transcription stores its scene list, and the next save asks nothing", async () => {
  const { seen } = stubFetch(backend);
  renderPage();
  const field = await screen.findByLabelText("transcript");
  const sent = (method: string) => seen.filter((request) => request.method === method);

  // A hand edit of the stored transcript asks first.
  fireEvent.input(field, { target: { value: "[00:00] Edited." } });
  fireEvent.click(screen.getByRole("button", { name: "Save changes" }));
  fireEvent.click(await screen.findByRole("button", { name: "Cancel" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect(sent("PATCH")).toEqual([]);

  fireEvent.click(screen.getByRole("button", { name: "finish the job" }));
  await waitFor(() => expect(sent("PUT")).toHaveLength(1));
  expect(JSON.parse(String(sent("PUT")[0].body))).toEqual({
    scenes: buildScenes("[00:00] Stamped. [00:04] Again.", null),
  });

  fireEvent.click(screen.getByRole("button", { name: "Save changes" }));
  await waitFor(() => expect(sent("PATCH")).toHaveLength(1));
  expect(screen.queryByRole("dialog")).toBeNull();
  await screen.findByText("Changes saved.");
});

it("a transcript typed just before the save goes with the scene list of what was typed", async () => {
  const { seen } = stubFetch(backend);
  renderPage();
  const typed = "[00:00] Typed. [00:02] At once.";
  fireEvent.input(await screen.findByLabelText("transcript"), { target: { value: typed } });
  fireEvent.click(screen.getByRole("button", { name: "Save changes" }));
  fireEvent.click(await screen.findByRole("button", { name: "OK" }));
  await waitFor(() => expect(seen.filter((request) => request.method === "PATCH")).toHaveLength(1));
  const body = new TextDecoder().decode(seen.find((request) => request.method === "PATCH")!.body as Uint8Array);
  expect(body).toContain(JSON.stringify(buildScenes(typed, null)));
});

it("the editor loads on its first visit, stays mounted while hidden, and a render marks its step done", async () => {
  const { seen } = stubFetch(backend);
  renderPage();
  await screen.findByRole("tablist");
  const panel = document.getElementById("panel-editor")!;
  const tab = document.getElementById("tab-editor")!;
  expect(panel.textContent).toBe("");

  fireEvent.click(tab);
  await screen.findByText("Loading the editor…");
  editorModule.release();
  await screen.findByRole("button", { name: "editor shown" });
  fireEvent.click(document.getElementById("tab-audio")!);
  await screen.findByRole("button", { name: "editor hidden", hidden: true });
  fireEvent.click(tab);
  await screen.findByRole("button", { name: "editor shown" });
  expect(editorModule.mounts).toBe(1);
  expect(tab.textContent).not.toContain("(completed)");

  // A scene clip does not count; a stored render does, once the editor reports it.
  editorVideos = [{ id: "scene-1" }, { id: "render-1" }];
  const asked = seen.filter((request) => request.url === V + "/editor/videos").length;
  fireEvent.click(screen.getByRole("button", { name: "editor shown" }));
  await waitFor(() => expect(tab.textContent).toContain("(completed)"));
  expect(seen.filter((request) => request.url === V + "/editor/videos").length).toBe(asked + 1);
});
