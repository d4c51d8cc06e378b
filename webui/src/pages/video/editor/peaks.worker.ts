// A WAV file's peaks off the page's thread: its samples read in bounded pieces, each looked at
// once. Every byte read still passes the page's thread, so the worker asks the page for a turn
// before each piece and reads at the page's pace. A file of any other kind is answered as not
// read, for the page to decode.
import { wavLayout } from "./wav-layout";
import { WavPeaks } from "./wav-peaks";

export type PeaksAnswer = { peaks: Float32Array | null } | { notRead: true };
// The page's messages: the file to read, then one for each turn it gives.
export type PeaksAsk = { address: string } | { turn: true };
export type PeaksMessage = PeaksAnswer | { turnWanted: true };

// A WAV header with its chunks before the samples is a few kilobytes at most.
const headerLimit = 1 << 16;
// About 7 ms of the page's thread on a quiet machine.
const pieceBytes = 512 * 1024;

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PeaksAsk>) => void) | null;
  postMessage(message: PeaksMessage, transfer?: Transferable[]): void;
};

let granted: (() => void) | null = null;

function turn(): Promise<void> {
  return new Promise((go) => {
    granted = go;
    scope.postMessage({ turnWanted: true });
  });
}

const isRiffWave = (head: Uint8Array) =>
  String.fromCharCode(...head.subarray(0, 4)) === "RIFF" && String.fromCharCode(...head.subarray(8, 12)) === "WAVE";

function totalSize(response: Response): number {
  const range = response.headers.get("Content-Range")?.match(/\/(\d+)$/);
  return Number(range?.[1] ?? response.headers.get("Content-Length")) || Infinity;
}

async function piece(address: string, from: number, to: number): Promise<Response> {
  await turn();
  return fetch(address, { headers: { Range: `bytes=${from}-${to - 1}` } });
}

async function readPeaks(address: string): Promise<PeaksAnswer> {
  const first = await piece(address, 0, headerLimit);
  if (!first.ok) return { peaks: null };
  const size = totalSize(first);
  const head = new Uint8Array(await first.arrayBuffer());
  if (head.length >= 12 && !isRiffWave(head)) return { notRead: true };
  const layout = wavLayout(head, size);
  if (!layout) return { notRead: true };
  const peaks = new WavPeaks(layout);
  peaks.push(head.subarray(layout.dataStart));
  // A server that ignores the range has sent the whole file already.
  let at = first.status === 206 ? head.length : Infinity;
  while (!peaks.full && at < size) {
    const answer = await piece(address, at, Math.min(size, at + pieceBytes));
    if (answer.status !== 206) return { peaks: null };
    const bytes = new Uint8Array(await answer.arrayBuffer());
    if (bytes.length === 0) break;
    peaks.push(bytes);
    at += bytes.length;
  }
  return { peaks: peaks.finish() };
}

scope.onmessage = ({ data }) => {
  if ("turn" in data) {
    const go = granted;
    granted = null;
    go?.();
    return;
  }
  void readPeaks(data.address).then(
    (answer) => scope.postMessage(answer, "peaks" in answer && answer.peaks ? [answer.peaks.buffer] : []),
    () => scope.postMessage({ peaks: null }),
  );
};
