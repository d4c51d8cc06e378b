// The render upload: opened before the first byte, fed by the stream target one PUT per write
// at its file position (the bytes as the body: this web view cannot send a Blob), finished
// into the stored file, or deleted after a failure or cancel.
import type { StreamTargetChunk } from "mediabunny";
import { t } from "../lib/i18n";
import { withinOneChunk } from "./chunks";
import { errorText } from "./error-text";
import { bounded, StallError, type EncoderSilence, type StallBounds } from "./stall";

export interface RenderedFile {
  id: string;
  name: string;
  type: string;
  size: number;
  url: string;
}

export interface UploadTimings {
  // Milliseconds spent waiting for PUT answers, and the bytes they carried.
  upload: number;
  bytes: number;
}

export interface RenderUpload {
  // What the stream target writes into; each write resolves once its PUT is answered.
  writable: WritableStream<StreamTargetChunk>;
  // The first failed write, seen before the stream target reports it.
  failure(): unknown;
  finish(): Promise<RenderedFile>;
  // Resolves once the backend has answered, whatever it answered.
  discard(): Promise<void>;
}

const uploadStall = (messageKey: string) => () => ({ kind: "upload" as const, messageKey });

// Aborts with the cancel signal, or after `ms` with a stall of the upload.
async function boundedFetch(url: string, init: RequestInit, signal: AbortSignal, ms: number, messageKey: string) {
  const controller = new AbortController();
  const cancel = () => controller.abort(signal.reason);
  if (signal.aborted) cancel();
  signal.addEventListener("abort", cancel, { once: true });
  let stalled = false;
  const timer = setTimeout(() => {
    stalled = true;
    controller.abort();
  }, ms);
  try {
    return await fetch(url, { ...init, signal: controller.signal });
  } catch (error) {
    throw stalled ? new StallError(uploadStall(messageKey)()) : error;
  } finally {
    clearTimeout(timer);
    signal.removeEventListener("abort", cancel);
  }
}

// The upload's address once the backend has opened it.
async function open(uploads: string, bounds: StallBounds): Promise<string> {
  const opened = await bounded(fetch(uploads, { method: "POST" }), bounds.request, uploadStall("editor.render.startFailed"));
  if (!opened.ok) throw new Error(await errorText(opened, "editor.render.startFailed"));
  const { id } = (await opened.json().catch(() => ({}))) as { id?: unknown };
  if (typeof id !== "string" || !id) throw new Error(`${t("editor.render.startFailed")} (${opened.status}).`);
  return `${uploads}/${encodeURIComponent(id)}`;
}

const discardAt = (address: string): Promise<void> =>
  fetch(address, { method: "DELETE" }).then(
    () => {},
    () => {},
  );

// The promise's outcome, or the cancel's reason as soon as the signal fires.
function unlessCancelled<T>(promise: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) return Promise.reject(signal.reason);
  return new Promise<T>((resolve, reject) => {
    const cancel = () => reject(signal.reason);
    signal.addEventListener("abort", cancel, { once: true });
    promise.then(resolve, reject).finally(() => signal.removeEventListener("abort", cancel));
  });
}

export async function openRenderUpload(
  apiUrl: string,
  signal: AbortSignal,
  bounds: StallBounds,
  { timings, silence }: { timings?: UploadTimings; silence?: EncoderSilence } = {},
): Promise<RenderUpload> {
  // The opening itself is not cancelled, so that an upload it opens after a cancel is known and deleted.
  const opening = open(`${apiUrl}/editor/render`, bounds);
  let address: string;
  try {
    address = await unlessCancelled(opening, signal);
  } catch (error) {
    if (signal.aborted) opening.then(discardAt, () => {});
    throw error;
  }
  const discard = () => discardAt(address);

  let failure: unknown = null;
  const writable = new WritableStream<StreamTargetChunk>({
    async write({ data, position }) {
      try {
        if (!withinOneChunk(position, data.byteLength)) throw new Error(`${t("editor.render.writeFailed")} (${position}).`);
        const started = performance.now();
        const put = () =>
          boundedFetch(
            `${address}?position=${position}`,
            { method: "PUT", headers: { "Content-Type": "application/octet-stream" }, body: data },
            signal,
            bounds.request,
            "editor.render.writeFailed",
          );
        const answer = await (silence ? silence.writing(put) : put());
        if (!answer.ok) throw new Error(await errorText(answer, "editor.render.writeFailed"));
        if (timings) {
          timings.upload += performance.now() - started;
          timings.bytes += data.byteLength;
        }
      } catch (error) {
        failure ??= error;
        throw error;
      }
    },
  });

  return {
    writable,
    failure: () => failure,
    discard,
    async finish() {
      // Not cancellable: once the last byte is written, the file is the user's.
      const finished = await bounded(
        fetch(`${address}/finish`, { method: "POST" }),
        bounds.request,
        uploadStall("editor.render.saveFailed"),
      );
      if (!finished.ok) throw new Error(await errorText(finished, "editor.render.saveFailed"));
      return (await finished.json()) as RenderedFile;
    },
  };
}
