// Pictures for the stage, decoded by the page or, when asked, by a worker: decoding a large picture
// takes the page's thread for as long as a second here, and a page held that long misses clicks
// and frames. Where no worker starts, the page decodes them itself; a stage that is drawn in a
// worker decodes them on that worker's thread and starts none of its own.
import { decodePicture, decodePictureHere, type PictureRequest } from "./picture-decode";
import type { PictureAnswer, PictureMessage } from "./picture-worker";
import PictureWorker from "./picture-worker?worker&inline";

interface Pending {
  request: PictureRequest;
  signal: AbortSignal;
  resolve(bitmap: ImageBitmap): void;
  reject(error: unknown): void;
}

let worker: Worker | null | undefined;
const pending = new Map<number, Pending>();
let nextId = 0;

function startWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    const started = new PictureWorker();
    started.onmessage = ({ data }: MessageEvent<PictureAnswer>) => {
      const waiting = pending.get(data.id);
      pending.delete(data.id);
      if (!waiting) {
        if ("bitmap" in data) data.bitmap.close();
      } else if ("bitmap" in data) waiting.resolve(data.bitmap);
      else waiting.reject(new Error(data.error));
    };
    // A worker that cannot run hands what it holds back to the page, which decodes from then on.
    started.onerror = () => {
      worker = null;
      for (const waiting of pending.values()) decodePicture(waiting.request, waiting.signal).then(waiting.resolve, waiting.reject);
      pending.clear();
    };
    return started;
  } catch {
    return null;
  }
}

export function loadPicture(request: PictureRequest, signal: AbortSignal, offThread: boolean): Promise<ImageBitmap> {
  if (typeof document === "undefined") return decodePictureHere(request, signal);
  if (offThread && worker === undefined) worker = startWorker();
  const running = offThread ? worker : null;
  if (!running) return decodePicture(request, signal);
  if (signal.aborted) return Promise.reject(signal.reason);
  const id = nextId++;
  return new Promise<ImageBitmap>((resolve, reject) => {
    const cancel = () => {
      pending.delete(id);
      running.postMessage({ cancel: id } satisfies PictureMessage);
      reject(signal.reason);
    };
    signal.addEventListener("abort", cancel, { once: true });
    const settle = <T>(then: (value: T) => void) => (value: T) => {
      signal.removeEventListener("abort", cancel);
      then(value);
    };
    pending.set(id, { request, signal, resolve: settle(resolve), reject: settle(reject) });
    running.postMessage({ id, request } satisfies PictureMessage);
  });
}
