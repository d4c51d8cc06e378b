import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { ConfirmProvider } from "../../../lib/ui";
import { saveProject } from "../../../scene/editor-api";
import { openEditor, type Opening } from "../../../scene/opening";
import { newProject, type EditorProject } from "../../../scene/project";
import { VideoEditorTab, type VideoEditorTabProps } from "./VideoEditorTab";

vi.mock("../../../scene/opening", () => ({ openEditor: vi.fn() }));
vi.mock("../../../scene/editor-api", async (actual) => ({
  ...(await actual<typeof import("../../../scene/editor-api")>()),
  saveProject: vi.fn(),
  loadFiles: vi.fn(async () => ({ lists: { audio: [], videos: [], images: [] }, error: null })),
}));
// The stage needs WebGL, which the test page has not.
vi.mock("./PreviewCanvas", () => ({ PreviewCanvas: () => null }));

const open = openEditor as Mock;
const save = saveProject as Mock;

const emptyProject = (): EditorProject => newProject([]);

const opening = (project: EditorProject): Opening => ({
  project,
  subtitles: [],
  files: [],
  lists: { audio: [], videos: [], images: [] },
  error: null,
});

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function renderTab(props: Partial<VideoEditorTabProps> = {}) {
  const onUnsavedChange = vi.fn();
  const all: VideoEditorTabProps = {
    apiUrl: "http://api.test/channels/c/videos/v",
    transcript: "",
    images: [],
    onImagesChange: () => {},
    active: true,
    onRendered: () => {},
    onUnsavedChange,
    ...props,
  };
  const view = render(
    <ConfirmProvider>
      <VideoEditorTab {...all} />
    </ConfirmProvider>,
  );
  const rerender = (next: Partial<VideoEditorTabProps>) =>
    view.rerender(
      <ConfirmProvider>
        <VideoEditorTab {...all} {...next} />
      </ConfirmProvider>,
    );
  return { onUnsavedChange, rerender };
}

const button = (name: string) => screen.getByRole("button", { name });

beforeEach(() => {
  open.mockImplementation(async (_url, input: { project: EditorProject | null }) => opening(input.project ?? emptyProject()));
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("saving the editor's project", () => {
  it("an edit made while the PUT runs stays unsaved", async () => {
    const { onUnsavedChange } = renderTab();
    await waitFor(() => expect((button("＋ Text") as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(button("＋ Text"));
    expect(onUnsavedChange).toHaveBeenLastCalledWith(true);
    const put = deferred();
    save.mockReturnValueOnce(put.promise);
    fireEvent.click(button("Save project"));
    fireEvent.click(button("＋ Text"));
    await act(async () => put.resolve());
    expect(save.mock.calls[0][1].clips).toHaveLength(1);
    expect(screen.getByText("Unsaved changes")).toBeTruthy();
    expect(onUnsavedChange).toHaveBeenLastCalledWith(true);

    save.mockResolvedValueOnce(undefined);
    fireEvent.click(button("Save project"));
    await screen.findByText("Saved");
    expect(save.mock.calls[1][1].clips).toHaveLength(2);
    // Reported from an effect, which may run just after the text has shown.
    await waitFor(() => expect(onUnsavedChange).toHaveBeenLastCalledWith(false));
  });

  it("a refused save shows its message and keeps the changes unsaved", async () => {
    renderTab();
    await waitFor(() => expect((button("＋ Text") as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(button("＋ Text"));
    save.mockRejectedValueOnce(new Error("Could not save the project (500)."));
    fireEvent.click(button("Save project"));
    await screen.findByText("Could not save the project (500).");
    expect(screen.getByText("Unsaved changes")).toBeTruthy();
    expect((button("Save project") as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("opening the step", () => {
  it("shows a clip whose file is gone as missing, and an empty text by its default label", async () => {
    const gone = { id: "g", kind: "image", track: "main", start: 0, duration: 5, file: "image:gone" } as const;
    const media = { offset: 0, fit: "cover", scale: 1, x: 0.5, y: 0.5, volume: 1 } as const;
    const text = { id: "t", kind: "text", track: "text", start: 1, duration: 2, text: "" } as const;
    const look = { fontSize: 72, color: "#ffffff", x: 0.5, y: 0.2, background: false } as const;
    open.mockImplementationOnce(async () => opening({ ...emptyProject(), clips: [{ ...gone, ...media }, { ...text, ...look }] }));
    renderTab();
    await waitFor(() => expect(document.querySelectorAll("[data-clip]")).toHaveLength(2));
    const titles = [...document.querySelectorAll("[data-clip]")].map((clip) => clip.getAttribute("title"));
    expect(titles).toEqual(["File missing\n0:00.0 – 0:05.0", "Text\n0:01.0 – 0:03.0"]);
  });

  it("reads the stored project once; later openings merge into the one in memory without marking it unsaved", async () => {
    const { rerender, onUnsavedChange } = renderTab();
    await waitFor(() => expect(open).toHaveBeenCalledTimes(1));
    expect(open.mock.calls[0][1].project).toBeNull();
    await waitFor(() => expect((button("＋ Text") as HTMLButtonElement).disabled).toBe(false));
    rerender({ active: false });
    rerender({ active: true });
    await waitFor(() => expect(open).toHaveBeenCalledTimes(2));
    expect(open.mock.calls[1][1].project).toEqual(emptyProject());
    expect(onUnsavedChange).not.toHaveBeenCalledWith(true);
    expect(screen.queryByText("Unsaved changes")).toBeNull();
  });

  it("an opening that finishes after the step was hidden is dropped", async () => {
    const late = deferred();
    open.mockImplementationOnce(async () => {
      await late.promise;
      return opening({ ...emptyProject(), clips: [] });
    });
    const { rerender } = renderTab();
    rerender({ active: false });
    await act(async () => late.resolve());
    expect(screen.getByText("Loading the project…")).toBeTruthy();
    expect((button("Refresh") as HTMLButtonElement).disabled).toBe(false);
  });

  it("an edit before the project has loaded changes nothing and marks nothing unsaved", async () => {
    const late = deferred();
    open.mockImplementationOnce(async () => {
      await late.promise;
      return opening(emptyProject());
    });
    const { onUnsavedChange } = renderTab();
    fireEvent.click(screen.getByLabelText("Show subtitles"));
    await act(async () => late.resolve());
    await waitFor(() => expect((button("＋ Text") as HTMLButtonElement).disabled).toBe(false));
    expect(onUnsavedChange).not.toHaveBeenCalledWith(true);
    expect(screen.queryByText("Unsaved changes")).toBeNull();
    expect((screen.getByLabelText("Show subtitles") as HTMLInputElement).checked).toBe(false);
  });
});
