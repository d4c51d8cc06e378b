import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { uploadWithProgress } from "../../../lib/upload";
import { ConfirmProvider } from "../../../lib/ui";
import { jsonAnswer, stubFetch, type SeenRequest } from "../../../test/fetch-stub";
import type { ImageRecord } from "../records";
import { ScenesPanel } from "./ScenesPanel";

vi.mock("../../../lib/upload", () => ({ uploadWithProgress: vi.fn() }));
const upload = uploadWithProgress as Mock;

const V = "http://api.test/channels/c/videos/v";

const picture = (name: string): ImageRecord => ({
  id: `img-${name}`,
  videoId: "v",
  name,
  type: "image/png",
  size: 100,
  width: 4,
  height: 3,
  url: `${V}/images/img-${name}/file?v=1`,
  createdAt: "2026-03-05T11:30:00",
});
const clip = (name: string) => ({
  id: `clip-${name}`,
  name,
  type: "video/mp4",
  size: 100,
  url: `${V}/videos/clip-${name}/file?v=1`,
  createdAt: "2026-03-05T11:30:00",
});

function storedScenes(prompts: Record<string, string> = {}) {
  return {
    scenes: [
      { number: 1, key: "00-00", start: "00:00", end: "00:07", duration: 7, text: "First.", imagePrompt: prompts["00-00"] ?? "" },
      {
        number: 2,
        key: "00-07",
        start: "00:07",
        end: null,
        duration: null,
        text: "Second.",
        imagePrompt: prompts["00-07"] ?? "",
        videoPrompt: "pan left",
        images: ["00-07.png"],
        imageItems: [picture("00-07")],
        videoItems: [clip("00-07_1"), clip("00-07_2"), clip("00-07b")],
      },
    ],
  };
}

// The backend: the scene list, the prompt saves (answered by `saveAnswer`), the deletes and the picture list.
function backend(saveAnswer: () => Response = () => new Response(null, { status: 204 })) {
  return stubFetch((request: SeenRequest) => {
    if (request.url === `${V}/scenes`) return jsonAnswer(200, storedScenes());
    if (request.url === `${V}/scenes/prompts`) return saveAnswer();
    if (request.url === `${V}/images`) return jsonAnswer(200, [picture("00-07"), picture("00-00")]);
    return new Response(null, { status: 204 });
  });
}

function renderPanel(props: { active?: boolean; reloadKey?: string } = {}) {
  const onImagesChange = vi.fn();
  const element = (active: boolean, reloadKey: string) => (
    <MemoryRouter>
      <ConfirmProvider>
        <ScenesPanel videoApiUrl={V} imagesApiUrl={`${V}/images`} active={active} reloadKey={reloadKey} onImagesChange={onImagesChange} />
      </ConfirmProvider>
    </MemoryRouter>
  );
  const view = render(element(props.active ?? true, props.reloadKey ?? "1|1"));
  return { ...view, onImagesChange, show: (active: boolean, reloadKey = "1|1") => view.rerender(element(active, reloadKey)) };
}

const saves = (seen: SeenRequest[]) =>
  seen.filter((r) => r.method === "PUT").map((r) => JSON.parse(r.body as string).prompts as Record<string, { imagePrompt: string }>);
const prompt = (n: number) => screen.getAllByRole("textbox", { name: "Image prompt" })[n - 1] as HTMLTextAreaElement;
const type = (n: number, text: string) => fireEvent.change(prompt(n), { target: { value: text } });
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

// Leaving saves what is unsaved: the page goes before the stubs, and its last save is let out.
afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  await new Promise((resolve) => setTimeout(resolve, 0));
  vi.unstubAllGlobals();
});

describe("ScenesPanel loading", () => {
  it("reads the scene list only while shown, and again when shown anew", async () => {
    const { seen } = backend();
    const { show } = renderPanel({ active: false });
    expect(seen).toHaveLength(0);
    show(true);
    await screen.findByText("Scene 2");
    show(false);
    show(true);
    await waitFor(() => expect(seen.filter((r) => r.url === `${V}/scenes`)).toHaveLength(2));
  });

  it("drops an answer that comes after the step was hidden", async () => {
    let answer!: (response: Response) => void;
    stubFetch(() => new Promise<Response>((resolve) => (answer = resolve)));
    const { show } = renderPanel();
    screen.getByText("Loading scenes…");
    await waitFor(() => expect(answer).toBeDefined());
    show(false);
    await act(async () => answer(jsonAnswer(200, storedScenes())));
    expect(screen.queryByText("Scene 1")).toBeNull();
  });

  it("shows a scene's times, key, sentence and duration as stored", async () => {
    backend();
    renderPanel();
    await screen.findByText("Scenes from the video's settings.json: 2. Updated after the transcription is saved and when images change; prompts are saved to settings.json automatically.");
    for (const text of ["00:00 – 00:07", "00:07 – …", "Second.", "Duration: 7 sec"]) screen.getByText(text);
    screen.getByText("00-07", { selector: "code" });
    expect(screen.getAllByText(/^Duration/)).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Image prompts" })).toHaveProperty("disabled", true);
  });
});

describe("ScenesPanel prompts", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it("saves the edited scenes together, 800 ms after the last edit, the video prompt unchanged", async () => {
    const { seen } = backend();
    renderPanel();
    await wait(0);
    type(1, "a calm sea");
    await wait(500);
    type(2, "a red boat");
    await wait(799);
    expect(saves(seen)).toEqual([]);
    await wait(1);
    expect(saves(seen)).toEqual([
      {
        "00-00": { imagePrompt: "a calm sea", imageAnimationPrompt: "", videoPrompt: "" },
        "00-07": { imagePrompt: "a red boat", imageAnimationPrompt: "", videoPrompt: "pan left" },
      },
    ]);
  });

  it("leaving the page within 800 ms still saves the edit", async () => {
    const { seen } = backend();
    const { unmount } = renderPanel();
    await wait(0);
    type(2, "a red boat");
    await wait(300);
    unmount();
    await wait(0);
    expect(saves(seen).map(Object.keys)).toEqual([["00-07"]]);
  });

  it("a failed save shows its message and its scene goes again with the next edit", async () => {
    let fail = true;
    const { seen } = backend(() => (fail ? jsonAnswer(503, { error: "The channels folder is missing." }) : new Response(null, { status: 204 })));
    renderPanel();
    await wait(0);
    type(1, "sea");
    await wait(800);
    expect(screen.getByRole("alert").textContent).toBe("The channels folder is missing.");
    fail = false;
    type(2, "boat");
    await wait(800);
    expect(saves(seen).map(Object.keys)).toEqual([["00-00"], ["00-00", "00-07"]]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a reload keeps the edits not saved yet and takes the stored prompts of the rest", async () => {
    const { seen } = stubFetch(jsonAnswer(200, storedScenes({ "00-00": "stored one", "00-07": "stored two" })));
    const { show } = renderPanel();
    await wait(0);
    type(1, "typed");
    show(true, "2|1");
    await wait(0);
    expect(seen.filter((r) => r.method === "GET")).toHaveLength(2);
    expect([prompt(1).value, prompt(2).value]).toEqual(["typed", "stored two"]);
  });

  it("a reload read while a save runs keeps what was typed", async () => {
    let landed!: () => void;
    stubFetch((request: SeenRequest) =>
      request.method === "PUT"
        ? new Promise<Response>((resolve) => (landed = () => resolve(new Response(null, { status: 204 }))))
        : jsonAnswer(200, storedScenes({ "00-00": "stored before the save" })),
    );
    const { show } = renderPanel();
    await wait(0);
    type(1, "typed");
    await wait(800);
    show(true, "2|1");
    await wait(0);
    expect(prompt(1).value).toBe("typed");
    await act(async () => landed());
    expect(prompt(1).value).toBe("typed");
  });
});

describe("ScenesPanel pictures and clips", () => {
  it("a picture's delete names its clips; OK deletes it and reads the scenes and pictures again", async () => {
    const { seen } = backend();
    const { onImagesChange } = renderPanel();
    fireEvent.click(await screen.findByRole("button", { name: "Delete 00-07" }));
    const question = await screen.findByRole("dialog");
    expect(question.textContent).toContain("Delete “00-07”? The videos made from this image will be deleted too: 00-07_1, 00-07_2.");
    seen.length = 0;
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onImagesChange).toHaveBeenCalledWith([picture("00-07"), picture("00-00")]));
    await waitFor(() =>
      expect(seen.map((r) => `${r.method} ${r.url.replace(V, "")}`).sort()).toEqual([
        "DELETE /scenes/images/img-00-07",
        "GET /images",
        "GET /scenes",
      ]),
    );
  });

  it("a clip's delete asks, then takes the clip off the list without reading it again", async () => {
    const { seen } = backend();
    renderPanel();
    fireEvent.click(await screen.findByRole("button", { name: "Delete “00-07b”" }));
    expect((await screen.findByRole("dialog")).textContent).toContain("Delete “00-07b”?");
    seen.length = 0;
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(screen.queryByText("00-07b")).toBeNull());
    expect(seen.map((r) => `${r.method} ${r.url.replace(V, "")}`)).toEqual(["DELETE /videos/clip-00-07b"]);
  });

  it("an upload into a scene renames the file to the scene key, then reads the scenes and pictures again", async () => {
    vi.stubGlobal("createImageBitmap", async () => ({ width: 4, height: 3, close() {} }));
    upload.mockResolvedValue(picture("00-07 (2)"));
    const { seen } = backend();
    const { onImagesChange } = renderPanel();
    const toggles = await screen.findAllByRole("button", { name: "Upload an image to scene 2" });
    fireEvent.click(toggles[0]);
    const popup = screen.getByRole("dialog", { name: "Upload an image to scene 2" });
    const input = popup.querySelector<HTMLInputElement>('input[type="file"]')!;
    Object.defineProperty(input, "files", { value: [new File([new Uint8Array([0xff, 0xd8, 0xff])], "photo.JPG", { type: "image/jpeg" })] });
    seen.length = 0;
    fireEvent.change(input);
    await waitFor(() => expect(onImagesChange).toHaveBeenCalled());
    const sent = (upload.mock.calls[0][1] as FormData).get("file") as File;
    expect([upload.mock.calls[0][0], sent.name, sent.type]).toEqual([`${V}/images`, "00-07.jpg", "image/jpeg"]);
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(seen.map((r) => r.url.replace(V, "")).sort()).toEqual(["/images", "/scenes"]));
  });

  it("the upload popup takes exactly one dropped file and keeps a refusal in view", async () => {
    vi.stubGlobal("createImageBitmap", async () => ({ width: 4, height: 3, close() {} }));
    upload.mockReset();
    upload.mockRejectedValue(new Error("“00-00.png” matches no scene."));
    backend();
    renderPanel();
    fireEvent.click(await screen.findByRole("button", { name: "Upload an image to scene 1" }));
    const area = screen.getByRole("button", { name: "Choose or drop a file" });
    const png = () => new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], "x.png", { type: "image/png" });
    const files = [png(), png()];
    fireEvent.dragEnter(area, { dataTransfer: { files, items: files.map(() => ({ kind: "file", type: "image/png" })) } });
    expect(area.className).toContain("border-error-500");
    fireEvent.drop(area, { dataTransfer: { files, items: [] } });
    screen.getByText("Drop just one file.");
    expect(upload).not.toHaveBeenCalled();
    fireEvent.drop(area, { dataTransfer: { files: [png()], items: [] } });
    await screen.findByText("“00-00.png” matches no scene.");
    expect(screen.getByRole("dialog", { name: "Upload an image to scene 1" })).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
