// The peaks of an audio file, made once per address for the life of the page, one file at a time
// in the background. A WAV file is read off the page's thread; any other kind is decoded by
// Mediabunny on it, a few milliseconds at a time.
import { AudioBufferSink } from "mediabunny";
import { backendInput } from "../../../lib/media-input";
import { backgroundQueue, timeSlicer } from "./background";
import { PeakBuilder } from "./peaks";
import type { PeaksAnswer } from "./peaks.worker";

const computed = new Map<string, Promise<Float32Array | null>>();
const queued = backgroundQueue(1);

function readInWorker(address: string): Promise<PeaksAnswer> {
  if (typeof Worker === "undefined") return Promise.resolve({ notRead: true });
  return new Promise((resolve) => {
    const worker = new Worker(new URL("./peaks.worker.ts", import.meta.url), { type: "module" });
    const finish = (answer: PeaksAnswer) => {
      worker.terminate();
      resolve(answer);
    };
    worker.onmessage = (event: MessageEvent<PeaksAnswer>) => finish(event.data);
    // A worker that cannot start leaves the file to the page.
    worker.onerror = () => finish({ notRead: true });
    worker.postMessage(address);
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
