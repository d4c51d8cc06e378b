// How a drawn frame leaves the stage for the encoder. Measured in this web view at 1080p
// (bench/render/frame_capture.py): a frame made from a 2D canvas kept in memory costs a few
// milliseconds and every one reaches the file; reading the pixels back first costs 25 ms or
// more and the encoder drops the first frame made from a buffer; a GPU-backed canvas costs
// over 50 ms. Chromium ranks them the same. So the stage draws with the canvas renderer on a
// 2D canvas kept in memory, and each frame is taken from that canvas.
import { VideoSample } from "mediabunny";
import { STAGE_HEIGHT, STAGE_WIDTH } from "../scene/motion";
import type { Stage, StageRenderer } from "../scene/stage";

export const exportStageRenderer: StageRenderer = "canvas";

// The 2D context is made before the stage's renderer asks for it, so that it is kept in memory.
export function exportCanvas(): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = STAGE_WIDTH;
  canvas.height = STAGE_HEIGHT;
  canvas.getContext("2d", { willReadFrequently: true });
  return canvas;
}

export function frameGrabber(stage: Stage) {
  const canvas = stage.app.canvas as HTMLCanvasElement;
  return (timestamp: number, duration: number) => new VideoSample(canvas, { timestamp, duration });
}
