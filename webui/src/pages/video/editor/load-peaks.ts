// The peaks of an audio file, made once per address for the life of the page, one file at a time
// in the background. A WAV file is looked at by a worker, in pieces read at the page's pace; any
// other kind is decoded by Mediabunny on the page, a few milliseconds at a time.
import { AudioBufferSink } from "mediabunny";
import { backendInput } from "../../../lib/media-input";
import { backgroundQueue, backgroundTurn, timeSlicer } from "./background";
import { PeakBuilder } from "./peaks";
import type { PeaksAnswer, PeaksAsk, PeaksMessage } from "./peaks.worker";

const computed = new Map<string, Promise<Float32Array | null>>();
const queued = backgroundQueue(1);

// The worker's pieces come no closer than this: at most about a fifth of the page's thread on a
// quiet machine goes to reading, and none while the clock plays.
const pieceGapMs = 40;

async function pieceTurn(): Promise<void> {
  await new Promise((done) => setTimeout(done, pieceGapMs));
  await backgroundTurn();
}

function readInWorker(address: string): Promise<PeaksAnswer> {
  if (typeof Worker === "undefined") return Promise.resolve({ notRead: true });
  return new Promise((resolve) => {
    const worker = new Worker(new URL("./peaks.worker.ts", import.meta.url), { type: "module" });
    const finish = (answer: PeaksAnswer) => {
      worker.terminate();
      resolve(answer);
    };
    worker.onmessage = ({ data }: MessageEvent<PeaksMessage>) => {
      if ("turnWanted" in data) void pieceTurn().then(() => worker.postMessage({ turn: true } satisfies PeaksAsk));
      else finish(data);
    };
    // A worker that cannot start leaves the file to the page.
    worker.onerror = () => finish({ notRead: true });
    worker.postMessage({ address } satisfies PeaksAsk);
  });
}

async function decode(address: string): Promise<Float32Array | null> {
  const input = backendInput(address);
  const slice = timeSlicer();
  try {
    const track = await input.getPrimaryAudioTrack();
    if (!track || !(await track.canDecode())) return null;
    const builder = new PeakBuilder(await track.computeDuration());
    for await (const { buffer, timestamp } of new AudioBufferSink(track).buffers()) {
      const channels = Array.from({ length: buffer.numberOfChannels }, (_, c) => buffer.getChannelData(c));
      builder.add(channels, buffer.sampleRate, timestamp);
      await slice();
    }
    return builder.peaks;
  } catch {
    return null;
  } finally {
    input.dispose();
  }
}

async function compute(address: string): Promise<Float32Array | null> {
  const answer = await readInWorker(address);
  return "notRead" in answer ? decode(address) : answer.peaks;
}

export function loadPeaks(address: string): Promise<Float32Array | null> {
  let peaks = computed.get(address);
  if (!peaks) {
    peaks = queued(() => compute(address));
    computed.set(address, peaks);
  }
  return peaks;
}
