import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { PlaybackClock } from "../scene/clock";
import type { SceneData } from "../scene/renderer";
import type { RenderInput } from "./render";
import { RenderPanel, type RunningRender } from "./RenderPanel";

const renderVideo = vi.fn<(input: RenderInput) => Promise<unknown>>();
vi.mock("./render", () => ({ renderVideo: (input: RenderInput) => renderVideo(input) }));

const data = { clips: [], files: new Map() } as unknown as SceneData;
const file = { id: "Q2xpcA", name: "Clip (2)", type: "video/mp4", size: 9, url: "http://api.test/f" };

// A render that waits for the test to report progress and to end it.
function pendingRender() {
  let input!: RenderInput;
  let end!: { resolve(value: unknown): void; reject(error: unknown): void };
  renderVideo.mockImplementationOnce(
    (given) =>
      new Promise((resolve, reject) => {
        input = given;
        end = { resolve, reject };
      }),
  );
  return { input: () => input, end: () => end };
}

function panel(props: Partial<Parameters<typeof RenderPanel>[0]> = {}) {
  const clock = { pause: vi.fn() } as unknown as PlaybackClock;
  const onRendered = vi.fn();
  const view = render(
    <RenderPanel apiUrl="http://api.test/v" clock={clock} data={data} duration={75} loaded onRendered={onRendered} {...props} />,
  );
  return { ...view, clock, onRendered };
}

const start = () => fireEvent.click(screen.getByRole("button", { name: "Render MP4" }));

beforeEach(() => {
  renderVideo.mockReset();
  vi.spyOn(Date, "now").mockReturnValue(1_000_000);
});

describe("the render panel", () => {
  it.each([
    [false, 75],
    [true, 0],
  ])("cannot start while loaded is %s with a duration of %s", (loaded, duration) => {
    panel({ loaded, duration });
    expect(screen.getByRole("button", { name: "Render MP4" }).hasAttribute("disabled")).toBe(true);
  });

  it("runs with the chosen rate, shows progress, time left and encoder, then the stored file", async () => {
    const run = pendingRender();
    const { clock, onRendered } = panel();
    screen.getByText("1920×1080, 1:15. The file is saved to the video folder; existing files are not overwritten.");
    fireEvent.change(screen.getByLabelText("Frames/s"), { target: { value: "60" } });
    start();
    expect(clock.pause).toHaveBeenCalled();
    await vi.waitFor(() => expect(renderVideo).toHaveBeenCalled());
    expect([run.input().fps, run.input().duration, run.input().data, run.input().apiUrl]).toEqual([60, 75, data, "http://api.test/v"]);
    expect(screen.getByLabelText("Frames/s").hasAttribute("disabled")).toBe(true);

    act(() => run.input().onProgress({ ratio: 0.02, time: 1.5, encoder: "cpu" }));
    screen.getByText("2% · 0:01 of 1:15 · encoded by the CPU. Do not close the application or leave the video page; switching tabs is fine.");
    vi.spyOn(Date, "now").mockReturnValue(1_030_000);
    act(() => run.input().onProgress({ ratio: 0.25, time: 18.75, encoder: "gpu" }));
    screen.getByText(/^25% · 0:18 of 1:15 · ≈ 1:30 left · encoded by the GPU\. /);
    expect((document.querySelector("[style]") as HTMLElement).style.width).toBe("25.0%");

    vi.spyOn(Date, "now").mockReturnValue(1_125_400);
    await act(async () => run.end().resolve(file));
    screen.getByText("Done in 2:05 (encoded by the GPU): “Clip (2).mp4” saved to the video folder.");
    expect(onRendered).toHaveBeenCalledWith(file);
  });

  it("returns quietly to idle after a cancel, and cancels when the editor goes", async () => {
    const run = pendingRender();
    const { unmount } = panel();
    start();
    await vi.waitFor(() => expect(renderVideo).toHaveBeenCalled());
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(run.input().signal.aborted).toBe(true);
    await act(async () => run.end().reject(new DOMException("aborted", "AbortError")));
    expect(screen.queryByRole("alert")).toBeNull();
    screen.getByRole("button", { name: "Render MP4" });

    const second = pendingRender();
    start();
    await vi.waitFor(() => expect(renderVideo).toHaveBeenCalledTimes(2));
    unmount();
    expect(second.input().signal.aborted).toBe(true);
  });

  it("tells the page of the running render, whose cancel resolves once the render has ended", async () => {
    const run = pendingRender();
    const onRunningChange = vi.fn();
    panel({ onRunningChange });
    start();
    await vi.waitFor(() => expect(renderVideo).toHaveBeenCalled());
    const running = onRunningChange.mock.lastCall![0] as RunningRender;
    let cancelled = false;
    const cancel = running.cancel().then(() => (cancelled = true));
    expect(run.input().signal.aborted).toBe(true);
    await act(async () => {});
    expect([cancelled, onRunningChange.mock.lastCall![0]]).toEqual([false, running]);
    await act(async () => run.end().reject(new DOMException("aborted", "AbortError")));
    await cancel;
    expect(onRunningChange.mock.lastCall![0]).toBeNull();
  });

  it.each([
    [new Error("The chunk is too large."), "The chunk is too large."],
    [new Error(""), "Rendering failed."],
    ["odd", "Rendering failed."],
  ])("shows a failure (%s) as an error and can start again", async (failure, text) => {
    const run = pendingRender();
    const { onRendered } = panel();
    start();
    await vi.waitFor(() => expect(renderVideo).toHaveBeenCalled());
    await act(async () => run.end().reject(failure));
    screen.getByText(text);
    expect(onRendered).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Render MP4" }).hasAttribute("disabled")).toBe(false);
  });
});
