// The picture worker: decodes pictures away from the page's thread and hands each bitmap over.
import { decodePictureHere, type PictureRequest } from "./picture-decode";

export type PictureMessage = { id: number; request: PictureRequest } | { cancel: number };
export type PictureAnswer = { id: number; bitmap: ImageBitmap } | { id: number; error: string };

const running = new Map<number, AbortController>();
// The worker's own global, in the terms the page's types know.
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PictureMessage>) => void) | null;
  postMessage(answer: PictureAnswer, transfer?: Transferable[]): void;
};

scope.onmessage = async ({ data }) => {
  if ("cancel" in data) {
    running.get(data.cancel)?.abort();
    return;
  }
  const controller = new AbortController();
  running.set(data.id, controller);
  try {
    const bitmap = await decodePictureHere(data.request, controller.signal);
    scope.postMessage({ id: data.id, bitmap } satisfies PictureAnswer, [bitmap]);
  } catch (error) {
    scope.postMessage({ id: data.id, error: String(error) } satisfies PictureAnswer);
  } finally {
    running.delete(data.id);
  }
};
