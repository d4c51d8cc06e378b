// Backend pictures as the editor's small boxes show them. This web view decodes an <img> at the
// picture's own size and scales it down at every paint: 1920 × 1080 for a box 48 pixels high,
// on the page's thread. The boxes show a small copy instead, made by a worker once per address
// for the life of the page, two at a time in the background (slowly while the clock plays), and
// only while a box still wants it.
// Where no worker runs, or the copy cannot be made, a box shows the picture itself.
import { useEffect, useState } from "react";
import { backgroundQueue } from "./background";
import { releaseOnce } from "./shared-entry";
import { thumbnailBox } from "./thumbnail-size";
import type { ThumbnailAnswer, ThumbnailAsk } from "./thumbnail.worker";

interface Entry {
  users: number;
  url: Promise<string | null>;
}

const entries = new Map<string, Entry>();
// Boxes scrolled into view while the clock plays get their pictures too, a few a second.
const queued = backgroundQueue(2, "slow");
const answers = new Map<number, (answer: ThumbnailAnswer | null) => void>();
let worker: Worker | null | undefined;
let nextId = 0;

function startWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    const started = new Worker(new URL("./thumbnail.worker.ts", import.meta.url), { type: "module" });
    started.onmessage = ({ data }: MessageEvent<ThumbnailAnswer>) => {
      answers.get(data.id)?.(data);
      answers.delete(data.id);
    };
    // A worker that cannot run leaves every box to its picture from then on.
    started.onerror = () => {
      worker = null;
      for (const answer of answers.values()) answer(null);
      answers.clear();
    };
    return started;
  } catch {
    return null;
  }
}

function makeCopy(address: string): Promise<string> {
  if (worker === undefined) worker = startWorker();
  const running = worker;
  if (!running) return Promise.resolve(address);
  const id = nextId++;
  return new Promise((resolve) => {
    answers.set(id, (answer) => resolve(answer && "blob" in answer ? URL.createObjectURL(answer.blob) : address));
    const ask: ThumbnailAsk = {
      id,
      url: new URL(address, location.href).href,
      box: thumbnailBox,
      density: Math.max(2, window.devicePixelRatio || 1),
    };
    running.postMessage(ask);
  });
}

function acquire(address: string): { url: Promise<string | null>; release(): void } {
  let entry = entries.get(address);
  if (!entry) {
    const created: Entry = { users: 0, url: Promise.resolve(null) };
    created.url = queued(async () => {
      if (created.users > 0) return makeCopy(address);
      // Nobody wants it any more (scrolled away): a later box asks again.
      entries.delete(address);
      return null;
    });
    entries.set(address, created);
    entry = created;
  }
  entry.users += 1;
  return { url: entry.url, release: releaseOnce(entry) };
}

// The address a box shows for the picture at `address`; null until its copy is made.
export function usePictureThumbnail(address: string): string | null {
  const [shown, setShown] = useState<{ address: string; url: string } | null>(null);
  useEffect(() => {
    const held = acquire(address);
    let current = true;
    void held.url.then((url) => {
      if (current && url) setShown({ address, url });
    });
    return () => {
      current = false;
      held.release();
    };
  }, [address]);
  return shown?.address === address ? shown.url : null;
}
