// What the page and a frame worker say to each other (see frame-worker.ts). The worker answers
// its requests one at a time, in the order they came.
import type { SceneData } from "../scene/renderer";
import type { StallBounds, StallStage } from "./stall";

// A face of the editor's typeface as the page's style sheets declare it, its address absolute.
export interface FontSource {
  family: string;
  source: string;
  descriptors: FontFaceDescriptors;
}

// Milliseconds the worker spent on one frame.
export interface FrameParts {
  preparing: number;
  drawing: number;
  capture: number;
}

export type FrameRequest =
  | { kind: "open"; data: SceneData; bounds: StallBounds; fonts: FontSource[] }
  | { kind: "frame"; time: number; duration: number }
  // The frames up to `time` are drawn: what only they used may go.
  | { kind: "passed"; time: number }
  // The worker lets go of everything it holds and ends.
  | { kind: "close" };

export type FrameAnswer =
  | { kind: "opened" }
  | { kind: "frame"; frame: VideoFrame; parts: FrameParts }
  | { kind: "closed" }
  | { kind: "failed"; message: string; stall: StallStage | null };
