import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Graphics, Rectangle, type FederatedPointerEvent } from "pixi.js";
import type { PlaybackClock } from "../../../scene/clock";
import { STAGE_HEIGHT, STAGE_WIDTH } from "../../../scene/motion";
import { loadEditorFont, SceneRenderer, type SceneData } from "../../../scene/renderer";
import { createStage, type Stage } from "../../../scene/stage";
import { previewVideo } from "./preview-video";

// The scene's data in output time, as the renderer draws it.
export interface PreviewCanvasProps extends SceneData {
  clock: PlaybackClock;
  selectedId: string | null;
  active: boolean;
  onSelect: (id: string | null) => void;
  onMove: (id: string, x: number, y: number) => void;
}

interface Drag {
  clipId: string;
  dx: number;
  dy: number;
}

const frameColor = 0x465fff;
const thousandths = (value: number) => Math.round(value * 1000) / 1000;

// The project at the playhead on a 1920 × 1080 stage; a clip picked in it can be dragged.
export function PreviewCanvas(props: PreviewCanvasProps) {
  const holder = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const [stage, setStage] = useState<{ stage: Stage; renderer: SceneRenderer } | null>(null);

  useEffect(() => {
    const canvas = document.createElement("canvas");
    canvas.className = "block h-full w-full";
    holder.current?.append(canvas);
    let removed = false;
    let made: { stage: Stage; renderer: SceneRenderer } | null = null;
    let drag: Drag | null = null;
    const endDrag = () => {
      drag = null;
    };

    void createStage(canvas, "webgl", { antialias: true }).then(
      (created) => {
        if (removed) {
          created.app.destroy({ removeView: true }, { children: true });
          return;
        }
        const { app } = created;
        const renderer = new SceneRenderer({
          createVideo: previewVideo,
          maxTextureSize: created.maxTextureSize,
          onClipPointerDown: (clipId, event: FederatedPointerEvent) => {
            event.stopPropagation();
            const clip = latest.current.clips.find((candidate) => candidate.id === clipId);
            latest.current.onSelect(clipId);
            if (!clip || clip.kind === "audio") return;
            drag = { clipId, dx: event.global.x - clip.x * STAGE_WIDTH, dy: event.global.y - clip.y * STAGE_HEIGHT };
          },
        });
        const frame = new Graphics();
        frame.zIndex = 20000;
        app.stage.sortableChildren = true;
        app.stage.eventMode = "static";
        app.stage.hitArea = new Rectangle(0, 0, STAGE_WIDTH, STAGE_HEIGHT);
        app.stage.addChild(renderer.root, frame);
        app.stage.on("pointerdown", () => latest.current.onSelect(null));
        app.stage.on("globalpointermove", (event: FederatedPointerEvent) => {
          if (!drag) return;
          latest.current.onMove(
            drag.clipId,
            thousandths((event.global.x - drag.dx) / STAGE_WIDTH),
            thousandths((event.global.y - drag.dy) / STAGE_HEIGHT),
          );
        });
        app.stage.on("pointerup", endDrag);
        app.stage.on("pointerupoutside", endDrag);
        app.ticker.add(() => {
          const current = latest.current;
          renderer.render(current, current.clock.time, current.clock.playing, current.selectedId);
          frame.clear();
          const view = current.selectedId ? renderer.visibleView(current.selectedId) : null;
          if (view) {
            const bounds = view.getBounds();
            frame.rect(bounds.x, bounds.y, bounds.width, bounds.height).stroke({ width: 4, color: frameColor });
          }
        });
        void loadEditorFont().then(() => {
          if (!renderer.destroyed) renderer.invalidateTexts();
        });
        made = { stage: created, renderer };
        setStage(made);
      },
      () => {},
    );
    window.addEventListener("pointerup", endDrag);
    return () => {
      removed = true;
      window.removeEventListener("pointerup", endDrag);
      if (made) {
        made.renderer.destroy();
        made.stage.app.destroy({ removeView: true }, { children: true });
      }
      canvas.remove();
    };
  }, []);

  useEffect(() => {
    if (!stage) return;
    if (props.active) {
      stage.stage.app.start();
      return;
    }
    stage.stage.app.stop();
    stage.renderer.pauseVideos();
  }, [stage, props.active]);

  return <div ref={holder} data-preview="" className="aspect-video w-full overflow-hidden rounded-xl bg-black" />;
}
