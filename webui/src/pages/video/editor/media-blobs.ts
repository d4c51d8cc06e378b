// Media elements in the host's web view cannot load backend addresses, so they play blob:
// copies. Every element of one file address shares one copy, which goes with the last of them.
// Copies are made one at a time, in the background.
import { backgroundQueue, yieldToPage } from "./background";
import { releaseOnce } from "./shared-entry";

interface Entry {
  users: number;
  controller: AbortController;
  url: Promise<string | null>;
  revoke?: string;
}

const entries = new Map<string, Entry>();
// The clock may be playing already when a copy is asked for: it is made all the same.
const queued = backgroundQueue(1, "go");
// This web view spends about a tenth of a second of the page's thread per megabyte on making a
// Blob, in one task: a copy is made of small pieces, each in a task of its own, joined at the end
// (joining Blobs copies nothing).
const pieceBytes = 256 * 1024;

// A response's body as a Blob made of small pieces; null once `stopped` holds.
export async function readPieces(response: Response, stopped: () => boolean): Promise<Blob | null> {
  const reader = response.body!.getReader();
  const pieces: Blob[] = [];
  let piece: Uint8Array[] = [];
  let pieceSize = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (value) {
      piece.push(value);
      pieceSize += value.length;
    }
    if (pieceSize >= pieceBytes || (done && pieceSize > 0)) {
      pieces.push(new Blob(piece as BlobPart[]));
      piece = [];
      pieceSize = 0;
      await yieldToPage();
    }
    if (done) return new Blob(pieces, { type: response.headers.get("Content-Type") ?? "" });
    if (stopped()) {
      void reader.cancel().catch(() => {});
      return null;
    }
  }
}

async function fetchCopy(address: string, entry: Entry): Promise<string | null> {
  if (entry.users === 0) return null;
  try {
    const response = await fetch(address, { signal: entry.controller.signal });
    if (!response.ok || !response.body) return null;
    const blob = await readPieces(response, () => entry.users === 0);
    if (!blob || entry.users === 0) return null;
    entry.revoke = URL.createObjectURL(blob);
    return entry.revoke;
  } catch {
    return null;
  }
}

export interface MediaCopy {
  // The blob: address, or null when the file could not be read.
  url: Promise<string | null>;
  release(): void;
}

export function acquireMedia(address: string): MediaCopy {
  let entry = entries.get(address);
  if (!entry) {
    const created: Entry = { users: 1, controller: new AbortController(), url: Promise.resolve(null) };
    entries.set(address, created);
    created.url = queued(() => fetchCopy(address, created));
    entry = created;
  } else {
    entry.users += 1;
  }
  const held = entry;
  return {
    url: held.url,
    release: releaseOnce(held, () => {
      entries.delete(address);
      held.controller.abort();
      if (held.revoke) URL.revokeObjectURL(held.revoke);
    }),
  };
}

// Points an element at its file's copy; the returned function detaches it and releases the copy.
export function attachMedia(element: HTMLMediaElement, address: string, onReady?: () => void): () => void {
  const copy = acquireMedia(address);
  let attached = true;
  void copy.url.then((url) => {
    if (!attached || !url) return;
    element.src = url;
    onReady?.();
  });
  return () => {
    attached = false;
    element.pause();
    element.removeAttribute("src");
    element.load();
    copy.release();
  };
}
