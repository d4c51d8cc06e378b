// The export's pictures of a video clip: decoded frames of its file, drawn onto a canvas that
// the stage shows as a texture, copied only when the frame changes. A clip that has ended gives
// back its decoder, its frames and its canvas's pixels.
import { CanvasSink, type WrappedCanvas } from "mediabunny";
import { CanvasSource as PixiCanvasSource, Texture } from "pixi.js";
import { memoryCanvas } from "../scene/memory-canvas";
import type { EditorFile, MediaClip } from "../scene/project";
import type { VideoSource } from "../scene/renderer";
import { decodeStep } from "./decode-step";
import type { InputCache } from "./input-cache";
import { hasEnded } from "./passing";
import { StallError } from "./stall";

// A frame whose timestamp lies this close past the wanted time is already the one to show.
const frameSlack = 0.000001;

export interface CanvasVideoSources {
  create(clip: MediaClip, file: EditorFile): VideoSource;
  releaseEnded(time: number): void;
}

export function canvasVideoSources(cache: InputCache, decodeMs: number): CanvasVideoSources {
  const made: { clip: MediaClip; release(): void }[] = [];
  const create = (clip: MediaClip, file: EditorFile): VideoSource => {
    const canvas = memoryCanvas(2, 2);
    const context = canvas.getContext("2d") as CanvasDrawImage;
    let texture = new Texture({ source: new PixiCanvasSource({ resource: canvas }) });
    let sink: Promise<CanvasSink | null> | null = null;
    let frames: AsyncGenerator<WrappedCanvas, void> | null = null;
    let finished = false;
    let current: WrappedCanvas | null = null;
    let next: WrappedCanvas | null = null;
    let drawn: WrappedCanvas | null = null;

    const openSink = async () => {
      const track = await cache.get(file).getPrimaryVideoTrack();
      return track && (await track.canDecode()) ? new CanvasSink(track, { poolSize: 4 }) : null;
    };
    const step = <T>(work: Promise<T>) => decodeStep(work, decodeMs, file.name);

    const source: VideoSource = {
      get texture() {
        return texture;
      },
      async prepare(clip: MediaClip, time: number) {
        try {
          sink ??= step(openSink());
          const opened = await sink;
          if (!opened) return;
          const wanted = clip.offset + (time - clip.start);
          if (!frames) {
            frames = opened.canvases(wanted, clip.offset + clip.duration);
            const first = await step(frames.next());
            current = first && !first.done ? first.value : null;
            finished = !current;
          }
          for (;;) {
            if (!next && !finished) {
              const taken = await step(frames.next());
              if (taken && !taken.done) next = taken.value;
              else finished = true;
            }
            if (!next || next.timestamp > wanted + frameSlack) break;
            current = next;
            next = null;
          }
          if (current && current !== drawn) draw(current);
        } catch (error) {
          if (error instanceof StallError) cache.stall ??= error;
          throw error;
        }
      },
      destroy() {
        release();
        texture.destroy(true);
      },
    };

    function release() {
      void frames?.return().catch(() => {});
      frames = null;
      sink = Promise.resolve(null);
      current = next = drawn = null;
      canvas.width = canvas.height = 2;
    }

    function draw(frame: WrappedCanvas) {
      const { width, height } = frame.canvas;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        texture.destroy(true);
        texture = new Texture({ source: new PixiCanvasSource({ resource: canvas }) });
      }
      context.drawImage(frame.canvas, 0, 0);
      texture.source.update();
      drawn = frame;
    }

    made.push({ clip, release });
    return source;
  };

  return {
    create,
    releaseEnded(time) {
      for (let i = made.length - 1; i >= 0; i -= 1) {
        if (!hasEnded(made[i].clip, time)) continue;
        made[i].release();
        made.splice(i, 1);
      }
    },
  };
}
