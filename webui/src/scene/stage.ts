// The 1920 × 1080 PixiJS stage that a SceneRenderer draws on, on the renderer chosen at creation:
// software WebGL or PixiJS's canvas renderer, whichever a caller measures faster here.
import { Application } from "pixi.js";
import { STAGE_HEIGHT, STAGE_WIDTH } from "./motion";

export type StageRenderer = "webgl" | "canvas";

export interface Stage {
  app: Application;
  renderer: StageRenderer;
  maxTextureSize: number;
}

// A 2D canvas has no texture limit of its own; this keeps pictures and texts to a sane size.
const canvasTextureLimit = 8192;

export async function createStage(
  canvas: HTMLCanvasElement | OffscreenCanvas,
  renderer: StageRenderer,
  options: { preserveDrawingBuffer?: boolean; antialias?: boolean } = {},
): Promise<Stage> {
  const app = new Application();
  await app.init({
    canvas,
    width: STAGE_WIDTH,
    height: STAGE_HEIGHT,
    preference: [renderer],
    background: 0x000000,
    antialias: options.antialias ?? false,
    resolution: 1,
    autoDensity: false,
    autoStart: false,
    sharedTicker: false,
    preserveDrawingBuffer: options.preserveDrawingBuffer ?? false,
  });
  let maxTextureSize = canvasTextureLimit;
  if ("gl" in app.renderer) {
    const gl = app.renderer.gl as WebGLRenderingContext;
    maxTextureSize = gl.getParameter(gl.MAX_TEXTURE_SIZE) as number;
  }
  return { app, renderer: app.renderer.name === "canvas" ? "canvas" : "webgl", maxTextureSize };
}
