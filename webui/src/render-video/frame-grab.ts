// How a drawn frame leaves the stage for the encoder. In this web view a frame made from a
// canvas costs tens of milliseconds and one made from an RGBA buffer a few, so the stage is
// drawn on a 2D canvas kept in memory and its pixels are read back.
import { VideoSample } from "mediabunny";
import { STAGE_HEIGHT, STAGE_WIDTH } from "../scene/motion";
import type { Stage, StageRenderer } from "../scene/stage";

export type FramePath = "canvas" | "pixels";

export const exportStageRenderer: StageRenderer = "canvas";
export const exportFramePath: FramePath = "pixels";

// The 2D context is made before the stage's renderer asks for it, so that it is kept in
// memory, where reading its pixels back is cheap.
export function exportCanvas(): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = STAGE_WIDTH;
  canvas.height = STAGE_HEIGHT;
  if (exportStageRenderer === "canvas") canvas.getContext("2d", { willReadFrequently: true });
  return canvas;
}

export function frameGrabber(stage: Stage, path: FramePath) {
  const canvas = stage.app.canvas as HTMLCanvasElement;
  const { width, height } = canvas;
  const context = path === "pixels" ? canvas.getContext("2d", { willReadFrequently: true }) : null;
  if (!context) return (timestamp: number, duration: number) => new VideoSample(canvas, { timestamp, duration });
  return (timestamp: number, duration: number) =>
    new VideoSample(context.getImageData(0, 0, width, height).data, {
      format: "RGBA",
      codedWidth: width,
      codedHeight: height,
      timestamp,
      duration,
    });
}
