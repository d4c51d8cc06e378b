import { createEvent, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { EditorFile } from "../../../scene/project";
import { FilesPanel } from "./FilesPanel";

// Thumbnails read the file through ranged requests, which the test page has no backend for.
vi.mock("./video-thumbnail", () => ({ videoThumbnail: async () => null }));

const files: EditorFile[] = [
  { key: "video:render", kind: "video", name: "render", url: "http://api.test/v/render.mp4" },
  { key: "video:clip", kind: "video", name: "clip", url: "http://api.test/v/clip.mp4", duration: 75.9 },
  { key: "audio:voice", kind: "audio", name: "voice", url: "http://api.test/a/voice.wav", duration: 12, source: "merged" },
  { key: "image:one", kind: "image", name: "00-00", url: "http://api.test/i/00-00.png" },
];

function renderPanel(shown: EditorFile[] = files) {
  const onAdd = vi.fn();
  render(<FilesPanel files={shown} usedKeys={new Set(["video:clip"])} loading={false} onAdd={onAdd} onRefresh={() => {}} />);
  return onAdd;
}

const kindTab = (name: string) => screen.getByRole("button", { name: new RegExp(`^${name}`) });
const row = (name: string) => screen.getByText(name, { selector: "span" }).closest("li")!;

describe("the files panel", () => {
  it("counts each kind and opens on the pictures", () => {
    renderPanel();
    expect(["Video", "Audio", "Images"].map((name) => kindTab(name).textContent)).toEqual(["Video 2", "Audio 1", "Images 1"]);
    expect(within(row("00-00")).getByText("image")).toBeTruthy();
  });

  it("shows a known length in whole seconds, a dash for an unknown one, and what is on the timeline", () => {
    renderPanel();
    fireEvent.click(kindTab("Video"));
    expect(within(row("render")).getByText("—")).toBeTruthy();
    expect(within(row("render")).queryByText("on the timeline")).toBeNull();
    expect(within(row("clip")).getByText("1:15")).toBeTruthy();
    expect(within(row("clip")).getByText("on the timeline")).toBeTruthy();
  });

  it("a row drags its file key under its kind's type, and its + adds the file", () => {
    const onAdd = renderPanel();
    fireEvent.click(kindTab("Audio"));
    const drag = createEvent.dragStart(row("voice"), { dataTransfer: {} });
    fireEvent(row("voice"), drag);
    const data = (drag as DragEvent).dataTransfer!;
    expect([data.types, data.getData("application/x-editor-audio"), data.effectAllowed]).toEqual([
      ["application/x-editor-audio"],
      "audio:voice",
      "copy",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Add “voice” to the timeline" }));
    expect(onAdd).toHaveBeenCalledWith(files[2]);
  });

  it("says where each kind comes from when there is none", () => {
    renderPanel([]);
    expect(screen.getByText("No images. Upload them on the “Images” tab.")).toBeTruthy();
    fireEvent.click(kindTab("Video"));
    expect(screen.getByText(/There are no video files/)).toBeTruthy();
  });
});
