// How a drawn frame leaves the stage for the encoder. Measured in this web view at 1080p
// (bench/render/frame_capture.py): a frame made from a 2D canvas kept in memory costs a few
// milliseconds and every one reaches the file as drawn; a GPU-backed canvas or an image bitmap
// costs 40 ms or more; a frame made from a pixel buffer (RGBA or YUV) loses the first frame and
// comes out of the encoder as garbage after it. Chromium ranks the canvas paths the same. So the
// stage draws with the canvas renderer on a 2D canvas kept in memory (in the render, an offscreen
// canvas of a frame worker, whose frames decode as drawn too), and each frame is taken from it.
// Its pictures are 2D canvases kept in memory as well (the renderer's `picturesInCanvas`), which
// the stage scales in half the time an image bitmap takes.
import { memoryCanvas, type MemoryCanvas } from "../scene/memory-canvas";
import { STAGE_HEIGHT, STAGE_WIDTH } from "../scene/motion";
import type { Stage, StageRenderer } from "../scene/stage";

export const exportStageRenderer: StageRenderer = "canvas";

// The 2D context is made before the stage's renderer asks for it, so that it is kept in memory.
export function exportCanvas(): MemoryCanvas {
  const canvas = memoryCanvas(STAGE_WIDTH, STAGE_HEIGHT);
  canvas.getContext("2d", { willReadFrequently: true });
  return canvas;
}

// Times in seconds; the frame counts them in microseconds.
export function frameGrabber(stage: Stage) {
  const canvas = stage.app.canvas as MemoryCanvas;
  return (timestamp: number, duration: number) =>
    new VideoFrame(canvas, { timestamp: Math.round(timestamp * 1e6), duration: Math.round(duration * 1e6) });
}
