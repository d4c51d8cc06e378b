// A frame worker of the render: the export stage drawn, and each frame taken from it, away from
// the page's thread. On a loaded machine this web view stretches a single drawing or taking of a
// frame to a second or more, and a page that did them itself kept its clicks and keys waiting as
// long. It starts no worker of its own, and ends only once it has let go of its stage, its files
// and its frames.
import { DOMAdapter, WebWorkerAdapter } from "pixi.js";
import { scopeFonts } from "../scene/memory-canvas";
import type { SceneData } from "../scene/renderer";
import { openExportStage, type ExportStage } from "./export-stage";
import type { FontSource, FrameAnswer, FrameRequest } from "./frame-messages";
import { InputCache } from "./input-cache";
import { filesDone, lastReads } from "./passing";
import { StallError } from "./stall";

DOMAdapter.set(WebWorkerAdapter);

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<FrameRequest>) => void) | null;
  postMessage(answer: FrameAnswer, transfer?: Transferable[]): void;
  close(): void;
};

const cache = new InputCache();
let scene: ExportStage | null = null;
let data: SceneData | null = null;
let reads = new Map<string, number>();
let queue = Promise.resolve();

function addFonts(fonts: readonly FontSource[]) {
  const set = scopeFonts();
  for (const font of fonts) {
    try {
      set.add(new FontFace(font.family, font.source, font.descriptors));
    } catch {
      // A face that cannot be read leaves its characters to the next family.
    }
  }
}

async function handle(request: FrameRequest): Promise<void> {
  switch (request.kind) {
    case "open":
      addFonts(request.fonts);
      data = request.data;
      reads = lastReads(data.clips);
      scene = await openExportStage(cache, request.bounds);
      scope.postMessage({ kind: "opened" });
      return;
    case "frame": {
      if (!scene || !data) throw new Error("the frame worker was not opened");
      const began = performance.now();
      await scene.prepare(data, request.time);
      if (cache.stall) throw cache.stall;
      const prepared = performance.now();
      scene.draw(data, request.time);
      const drawn = performance.now();
      const frame = scene.grab(request.time, request.duration);
      const parts = { preparing: prepared - began, drawing: drawn - prepared, capture: performance.now() - drawn };
      scope.postMessage({ kind: "frame", frame, parts }, [frame]);
      return;
    }
    case "passed":
      scene?.releaseEnded(request.time);
      for (const file of filesDone(reads, request.time)) {
        cache.release(file);
        reads.delete(file);
      }
      return;
    case "close":
      scope.onmessage = null;
      scene?.destroy();
      scene = null;
      cache.dispose();
      scope.postMessage({ kind: "closed" });
      scope.close();
      return;
  }
}

scope.onmessage = ({ data: request }) => {
  queue = queue.then(() =>
    handle(request).catch((error: unknown) => {
      const stall = error instanceof StallError ? error.stage : null;
      scope.postMessage({ kind: "failed", message: error instanceof Error ? error.message : String(error), stall });
    }),
  );
};
