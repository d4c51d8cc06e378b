// The export's stage: the scene renderer on a 2D canvas kept in memory, each frame taken from that
// canvas (see frame-grab.ts). Pictures stay loaded only while their scene is near: the render only
// moves forward, so a picture that no frame asks for any more has passed; so has a video clip
// that has ended.
import { loadEditorFont, SceneRenderer, type SceneData } from "../scene/renderer";
import { createStage, type Stage } from "../scene/stage";
import { exportCanvas, exportStageRenderer, frameGrabber } from "./frame-grab";
import type { InputCache } from "./input-cache";
import { StallError, type StallBounds } from "./stall";
import { canvasVideoSources } from "./video-frames";

export interface ExportStage {
  stage: Stage;
  renderer: SceneRenderer;
  // Waits for what is seen at `time`; a picture that never arrived fails the frame.
  prepare(data: SceneData, time: number): Promise<void>;
  draw(data: SceneData, time: number): void;
  grab: ReturnType<typeof frameGrabber>;
  // Lets the video clips that have ended by `time` give back what they hold.
  releaseEnded(time: number): void;
  destroy(): void;
}

export async function openExportStage(cache: InputCache, bounds: Pick<StallBounds, "decode" | "picture">): Promise<ExportStage> {
  await loadEditorFont();
  const stage = await createStage(exportCanvas(), exportStageRenderer, { antialias: true, preserveDrawingBuffer: true });
  const videos = canvasVideoSources(cache, bounds.decode);
  const renderer = new SceneRenderer({
    createVideo: videos.create,
    maxTextureSize: stage.maxTextureSize,
    pictureTimeoutMs: bounds.picture,
    picturesInCanvas: stage.renderer === "canvas",
    keptPictures: 0,
    picturesAtDrawnSize: true,
    picturesOffThread: true,
  });
  stage.app.stage.addChild(renderer.root);
  return {
    stage,
    renderer,
    async prepare(data, time) {
      const stalled = await renderer.prepare(data, time);
      if (stalled.length) throw new StallError({ kind: "file", name: data.files.get(stalled[0])?.name ?? stalled[0] });
    },
    draw(data, time) {
      renderer.render(data, time, false, null);
      stage.app.render();
    },
    grab: frameGrabber(stage),
    releaseEnded: videos.releaseEnded,
    destroy() {
      renderer.destroy();
      stage.app.destroy({ removeView: true }, { children: true });
    },
  };
}
