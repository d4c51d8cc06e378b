// The preview's renderer, chosen by what this machine draws fast: a preview-like frame is timed
// on WebGL and on a 2D canvas once per page, off the page's thread. Without a GPU, WebGL is
// software here and the 2D canvas wins by far; with one, WebGL does.
import type { StageRenderer } from "./stage";

// Milliseconds per frame of each way, null where it could not be timed.
export interface StageTimes {
  webgl: number | null;
  canvas: number | null;
}

// How long the timing may take before the canvas renderer, which every web view draws, is taken.
const probeLimitMs = 5000;

export function fasterRenderer(times: StageTimes): StageRenderer {
  const { webgl, canvas } = times;
  if (webgl === null || !Number.isFinite(webgl)) return "canvas";
  if (canvas === null || !Number.isFinite(canvas)) return "webgl";
  return webgl < canvas ? "webgl" : "canvas";
}

function timeStages(): Promise<StageTimes> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./stage-probe.worker.ts", import.meta.url), { type: "module" });
    const finish = (times: StageTimes | null) => {
      clearTimeout(timer);
      worker.terminate();
      if (times) resolve(times);
      else reject(new Error("the stage could not be timed"));
    };
    const timer = setTimeout(() => finish(null), probeLimitMs);
    worker.onmessage = (event: MessageEvent<StageTimes>) => finish(event.data);
    worker.onerror = () => finish(null);
    worker.postMessage(null);
  });
}

let chosen: Promise<StageRenderer> | null = null;

export function previewRenderer(): Promise<StageRenderer> {
  chosen ??= (typeof Worker === "undefined" ? Promise.reject(new Error("no workers")) : timeStages()).then(
    fasterRenderer,
    () => "canvas" as const,
  );
  return chosen;
}
