import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { uploadWithProgress } from "../../../lib/upload";
import { ConfirmProvider } from "../../../lib/ui";
import { jsonAnswer, stubFetch } from "../../../test/fetch-stub";
import type { ImageRecord } from "../records";
import { ImageGallery } from "./ImageGallery";

vi.mock("../../../lib/upload", () => ({ uploadWithProgress: vi.fn() }));
const upload = uploadWithProgress as Mock;

const API = "http://api.test/channels/c/videos/v/images";
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const record = (name: string): ImageRecord => ({
  id: `id-${name}`,
  videoId: "v",
  name,
  type: "image/png",
  size: 2048,
  width: 10,
  height: 20,
  url: `${API}/id-${name}/file?v=1`,
  createdAt: "2026-03-05T11:30:00",
});

const picture = (name: string) => new File([PNG], name, { type: "image/png" });

function renderGallery(initial: ImageRecord[] = []) {
  const onImagesChange = vi.fn();
  render(
    <ConfirmProvider>
      <ImageGallery apiUrl={API} initialImages={initial} onImagesChange={onImagesChange} />
    </ConfirmProvider>,
  );
  return { onImagesChange, zone: screen.getByRole("button", { name: "Upload images" }) };
}

// As the window host hands a desktop drop to the page: dragenter, dragover and drop, no dragleave.
function dropAsHost(target: Element, files: File[]) {
  const dataTransfer = { files, items: files.map((file) => ({ kind: "file", type: file.type })), types: ["Files"] };
  fireEvent.dragEnter(target, { dataTransfer });
  fireEvent.dragOver(target, { dataTransfer });
  const look = target.textContent;
  fireEvent.drop(target, { dataTransfer });
  return look;
}

const sentNames = () => upload.mock.calls.map(([, form]) => (form as FormData).get("file") as File).map((file) => file.name);

beforeEach(() => {
  upload.mockReset();
  vi.stubGlobal("createImageBitmap", async () => ({ width: 10, height: 20, close() {} }));
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe("ImageGallery uploads", () => {
  it("a batch goes on past refusals, ours before any request and the backend's, and sums up", async () => {
    upload.mockImplementation(async (_url: string, form: FormData) => {
      const file = form.get("file") as File;
      if (file.name === "nomatch.png") throw new Error("“nomatch.png” matches no scene.");
      return record(file.name.replace(/\.png$/, ""));
    });
    const { zone, onImagesChange } = renderGallery();
    const input = zone.querySelector<HTMLInputElement>('input[type="file"]')!;
    const files = [picture("00-07.png"), new File(["hi"], "notes.txt", { type: "text/plain" }), picture("nomatch.png"), picture("3.png")];
    Object.defineProperty(input, "files", { value: files, configurable: true });
    fireEvent.change(input);

    await screen.findByText("Images added to scenes: 2. Not added: 2.");
    expect(sentNames()).toEqual(["00-07.png", "nomatch.png", "3.png"]);
    const form = upload.mock.calls[0][1] as FormData;
    expect([form.get("width"), form.get("height"), upload.mock.calls[0][0]]).toEqual(["10", "20", API]);
    const refused = screen.getByRole("alert");
    expect(refused.textContent).toContain("Images not added:");
    expect([...refused.querySelectorAll("li")].map((li) => li.textContent)).toEqual([
      "“notes.txt”: unsupported extension. Allowed: PNG, JPEG, WebP or GIF.",
      "“nomatch.png” matches no scene.",
    ]);
    expect(screen.getByRole("heading", { name: "All images (2)" })).toBeTruthy();
    await waitFor(() => expect(onImagesChange).toHaveBeenLastCalledWith([record("00-07"), record("3")]));
  });

  it("shows each row as checking, then as its share sent, and a warning when nothing was added", async () => {
    let report!: (fraction: number) => void;
    let finish!: (error: Error) => void;
    upload.mockImplementation(
      (_url: string, _form: FormData, onProgress: (fraction: number) => void) =>
        new Promise((_resolve, reject) => {
          report = onProgress;
          finish = reject;
        }),
    );
    const { zone } = renderGallery();
    dropAsHost(zone, [picture("00-07.png")]);
    screen.getByText("Checking…");
    await waitFor(() => expect(upload).toHaveBeenCalled());
    act(() => report(0.42));
    expect(screen.getByRole("progressbar", { name: "00-07.png" }).getAttribute("aria-valuenow")).toBe("42");
    await act(async () => finish(new Error("The video has no scenes yet.")));
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(screen.getByText("Images added to scenes: 0. Not added: 1.").className).toContain("warning");
  });

  it("a desktop drop shows the reject look for a text file, ends it at the drop and still tries the file", async () => {
    const { zone } = renderGallery();
    expect(dropAsHost(zone, [new File(["hi"], "notes.txt", { type: "text/plain" })])).toContain("File type not supported");
    expect(zone.textContent).toContain("Drop images here");
    await screen.findByText("“notes.txt”: unsupported extension. Allowed: PNG, JPEG, WebP or GIF.");
    expect(upload).not.toHaveBeenCalled();
    expect(dropAsHost(zone, [picture("a.png"), picture("b.png")])).toContain("Release to upload");
  });
});

describe("ImageGallery list", () => {
  it("searches by name and says when nothing matches", () => {
    renderGallery([record("10-07"), record("2"), record("00-07")]);
    const search = screen.getByRole("searchbox", { name: "Search images" });
    fireEvent.change(search, { target: { value: "0-07" } });
    expect(screen.getAllByRole("img").map((img) => img.getAttribute("alt"))).toEqual(["00-07", "10-07"]);
    expect(screen.getAllByRole("img")[0].getAttribute("crossorigin")).toBe("anonymous");
    fireEvent.change(search, { target: { value: "zzz" } });
    screen.getByText("Nothing found.");
  });

  it("deletes after a question: Cancel sends nothing, a 404 still removes, another failure keeps it", async () => {
    const { seen } = stubFetch(new Response(null, { status: 404 }), jsonAnswer(500, { error: "Disk." }));
    const { onImagesChange } = renderGallery([record("00-07"), record("3")]);
    const ask = async (name: string, answer: "OK" | "Cancel") => {
      fireEvent.click(screen.getByRole("button", { name: `Delete ${name}` }));
      fireEvent.click(await screen.findByRole("button", { name: answer }));
    };
    await ask("00-07", "Cancel");
    expect(seen).toHaveLength(0);
    await ask("00-07", "OK");
    await waitFor(() => expect(screen.queryByAltText("00-07")).toBeNull());
    expect(seen.map((r) => `${r.method} ${r.url}`)).toEqual([`DELETE ${API}/id-00-07`]);
    await waitFor(() => expect(onImagesChange).toHaveBeenLastCalledWith([record("3")]));
    await ask("3", "OK");
    await screen.findByText("Could not delete the image. Please try again.");
    expect(screen.getByAltText("3")).toBeTruthy();
  });
});
