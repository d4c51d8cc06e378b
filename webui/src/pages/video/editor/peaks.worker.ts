// A WAV file's peaks off the page's thread: its samples read as they stream in, each looked at
// once. A file of any other kind is answered as not read, for the page to decode.
import { wavLayout, type WavLayout } from "./wav-layout";
import { WavPeaks } from "./wav-peaks";

export type PeaksAnswer = { peaks: Float32Array | null } | { notRead: true };

// A WAV header with its chunks before the samples is a few kilobytes at most.
const headerLimit = 1 << 16;

const isRiffWave = (head: Uint8Array) =>
  String.fromCharCode(...head.subarray(0, 4)) === "RIFF" && String.fromCharCode(...head.subarray(8, 12)) === "WAVE";

function joined(a: Uint8Array, b: Uint8Array): Uint8Array {
  const both = new Uint8Array(a.length + b.length);
  both.set(a);
  both.set(b, a.length);
  return both;
}

async function readPeaks(address: string): Promise<PeaksAnswer> {
  const response = await fetch(address);
  if (!response.ok || !response.body) return { peaks: null };
  const size = Number(response.headers.get("Content-Length")) || Infinity;
  const reader = response.body.getReader();
  try {
    let head: Uint8Array = new Uint8Array(0);
    let layout: WavLayout | null = null;
    while (!layout) {
      const { done, value } = await reader.read();
      if (value) head = joined(head, value);
      if (head.length >= 12 && !isRiffWave(head)) return { notRead: true };
      layout = wavLayout(head, size);
      if (!layout && (done || head.length >= headerLimit)) return { notRead: true };
    }
    const peaks = new WavPeaks(layout);
    peaks.push(head.subarray(layout.dataStart));
    while (!peaks.full) {
      const { done, value } = await reader.read();
      if (done) break;
      peaks.push(value);
    }
    return { peaks: peaks.finish() };
  } finally {
    void reader.cancel().catch(() => {});
  }
}

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<string>) => void) | null;
  postMessage(message: PeaksAnswer, transfer?: Transferable[]): void;
};
scope.onmessage = (event) => {
  void readPeaks(event.data).then(
    (answer) => scope.postMessage(answer, "peaks" in answer && answer.peaks ? [answer.peaks.buffer] : []),
    () => scope.postMessage({ peaks: null }),
  );
};
