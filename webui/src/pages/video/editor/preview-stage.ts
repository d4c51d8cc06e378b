// The preview's stage, kept out of React's tree: drawn at the size it is shown and, on every
// tick, drawing the newest properties. A clip picked in it is selected and can be dragged. It
// starts on the canvas renderer, which every web view draws at once, and moves to WebGL when this
// machine proves to draw that faster.
import { Graphics, Rectangle, type FederatedPointerEvent } from "pixi.js";
import type { PlaybackClock } from "../../../scene/clock";
import { STAGE_HEIGHT, STAGE_WIDTH } from "../../../scene/motion";
import { loadEditorFont, SceneRenderer, type SceneData } from "../../../scene/renderer";
import { createStage, type Stage, type StageRenderer } from "../../../scene/stage";
import { previewRenderer } from "../../../scene/stage-choice";
import { frameInputs, sameFrame, type FrameInputs } from "./preview-frame";
import { previewResolution } from "./preview-resolution";
import { previewVideo } from "./preview-video";

// What each tick draws, read at the tick.
export interface PreviewInput extends SceneData {
  clock: PlaybackClock;
  selectedId: string | null;
  onSelect: (id: string | null) => void;
  onMove: (id: string, x: number, y: number) => void;
}

export interface PreviewStage {
  stage: Stage;
  renderer: SceneRenderer;
  // Fitted to its box, then drawing on every tick.
  show(): void;
  // Stopped, its videos paused.
  hide(): void;
}

type Input = { readonly current: PreviewInput };

interface Drag {
  clipId: string;
  dx: number;
  dy: number;
}

const frameColor = 0x465fff;
const thousandths = (value: number) => Math.round(value * 1000) / 1000;

function makeStage(canvas: HTMLCanvasElement, kind: StageRenderer): Promise<Stage> {
  // Without a GPU this web view draws a 2D canvas through software GL, far slower than drawing
  // it in memory, which a context that is read often gets.
  if (kind === "canvas") canvas.getContext("2d", { willReadFrequently: true });
  return createStage(canvas, kind, { antialias: true });
}

// Each tick draws the stage only when its frame would differ from the last one drawn: while the
// clock plays, while a video clip is shown, or once its inputs or the renderer's arrivals change.
function drawOnTicks(made: PreviewStage, input: Input, redraw: { needed: boolean }) {
  const { stage, renderer } = made;
  const frame = new Graphics();
  frame.zIndex = 20000;
  stage.app.stage.addChild(renderer.root, frame);
  stage.app.ticker.remove(stage.app.render, stage.app);
  let drawn: FrameInputs | null = null;
  stage.app.ticker.add(() => {
    const current = input.current;
    const playing = current.clock.playing;
    if (!playing && !redraw.needed && !renderer.showsVideo && sameFrame(drawn, frameInputs(current, renderer.changes))) return;
    redraw.needed = false;
    renderer.render(current, current.clock.time, playing, current.selectedId);
    frame.clear();
    const view = current.selectedId ? renderer.visibleView(current.selectedId) : null;
    if (view) {
      const bounds = view.getBounds();
      frame.rect(bounds.x, bounds.y, bounds.width, bounds.height).stroke({ width: 4, color: frameColor });
    }
    stage.app.render();
    drawn = frameInputs(current, renderer.changes);
  });
}

function listenToPointer(made: PreviewStage, input: Input, drag: { current: Drag | null }) {
  const { app } = made.stage;
  const endDrag = () => {
    drag.current = null;
  };
  app.stage.sortableChildren = true;
  app.stage.eventMode = "static";
  app.stage.hitArea = new Rectangle(0, 0, STAGE_WIDTH, STAGE_HEIGHT);
  app.stage.on("pointerdown", () => input.current.onSelect(null));
  app.stage.on("globalpointermove", (event: FederatedPointerEvent) => {
    const held = drag.current;
    if (!held) return;
    input.current.onMove(
      held.clipId,
      thousandths((event.global.x - held.dx) / STAGE_WIDTH),
      thousandths((event.global.y - held.dy) / STAGE_HEIGHT),
    );
  });
  app.stage.on("pointerup", endDrag);
  app.stage.on("pointerupoutside", endDrag);
}

// One stage on the given renderer in `holder`; the returned function removes it.
function mountStage(holder: HTMLElement, input: Input, kind: StageRenderer, onReady: (made: PreviewStage) => void) {
  const canvas = document.createElement("canvas");
  canvas.className = "block h-full w-full";
  holder.append(canvas);
  let removed = false;
  let made: PreviewStage | null = null;
  const drag: { current: Drag | null } = { current: null };
  const redraw = { needed: true };
  const endDrag = () => {
    drag.current = null;
  };
  // The stage keeps its 1920 × 1080 coordinates whatever its pixel size. Hidden, it keeps its
  // size: shown again, it is fitted before its first frame, which comes before the resize is
  // reported.
  const fitShown = () => {
    const renderer = made?.stage.app.renderer;
    const width = holder.clientWidth;
    if (!renderer || !(width > 0)) return;
    const resolution = previewResolution(width, window.devicePixelRatio || 1);
    if (resolution !== renderer.resolution) {
      renderer.resize(STAGE_WIDTH, STAGE_HEIGHT, resolution);
      redraw.needed = true;
    }
  };
  const resized = new ResizeObserver(fitShown);

  void makeStage(canvas, kind).then(
    (stage) => {
      if (removed) {
        stage.app.destroy({ removeView: true }, { children: true });
        return;
      }
      const renderer = new SceneRenderer({
        createVideo: previewVideo,
        maxTextureSize: stage.maxTextureSize,
        picturesInCanvas: stage.renderer === "canvas",
        // Decoding a picture on the page held it for hundreds of milliseconds, long enough to be seen.
        picturesOffThread: true,
        onClipPointerDown: (clipId, event: FederatedPointerEvent) => {
          event.stopPropagation();
          const clip = input.current.clips.find((candidate) => candidate.id === clipId);
          input.current.onSelect(clipId);
          if (!clip || clip.kind === "audio") return;
          drag.current = { clipId, dx: event.global.x - clip.x * STAGE_WIDTH, dy: event.global.y - clip.y * STAGE_HEIGHT };
        },
      });
      made = {
        stage,
        renderer,
        show: () => {
          fitShown();
          stage.app.start();
        },
        hide: () => {
          stage.app.stop();
          renderer.pauseVideos();
        },
      };
      fitShown();
      resized.observe(holder);
      listenToPointer(made, input, drag);
      drawOnTicks(made, input, redraw);
      void loadEditorFont().then(() => {
        if (!renderer.destroyed) renderer.invalidateTexts();
      });
      onReady(made);
    },
    () => {},
  );
  window.addEventListener("pointerup", endDrag);
  return () => {
    removed = true;
    resized.disconnect();
    window.removeEventListener("pointerup", endDrag);
    if (made) {
      made.renderer.destroy();
      made.stage.app.destroy({ removeView: true }, { children: true });
    }
    canvas.remove();
  };
}

// Starts the preview in `holder`; `onReady` gets each stage once it draws. The returned function
// removes it.
export function mountPreviewStage(holder: HTMLElement, input: Input, onReady: (made: PreviewStage) => void): () => void {
  let removed = false;
  let remove = mountStage(holder, input, "canvas", onReady);
  void previewRenderer().then((kind) => {
    if (removed || kind === "canvas") return;
    // The new stage lies under the old one until it is made, then takes its place.
    const removeOld = remove;
    const removeNew = mountStage(holder, input, kind, (made) => {
      removeOld();
      remove = removeNew;
      onReady(made);
    });
    remove = () => {
      removeNew();
      removeOld();
    };
  });
  return () => {
    removed = true;
    remove();
  };
}
