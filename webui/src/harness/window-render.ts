// The render module as the real window's tests and benchmarks import it (a build of its own,
// vite.window-render.config.ts): the render, and the export stage's own frames for given times,
// to compare a rendered file with.
import { openExportStage } from "../render-video/export-stage";
import { InputCache } from "../render-video/input-cache";
import { stallBounds } from "../render-video/stall";
import type { SceneData } from "../scene/renderer";

export { renderVideo } from "../render-video/render";

// The stage at each time as a PNG address, drawn as the export draws its frames.
export async function stageFrames(data: SceneData, times: readonly number[]): Promise<string[]> {
  const cache = new InputCache();
  const scene = await openExportStage(cache, stallBounds);
  try {
    const frames: string[] = [];
    for (const time of times) {
      await scene.prepare(data, time);
      scene.draw(data, time);
      frames.push((scene.stage.app.canvas as HTMLCanvasElement).toDataURL("image/png"));
    }
    return frames;
  } finally {
    scene.destroy();
    cache.dispose();
  }
}
