// The peaks of an audio file, decoded once per address for the life of the page.
import { ALL_FORMATS, AudioBufferSink, Input, UrlSource } from "mediabunny";
import { PeakBuilder } from "./peaks";

const computed = new Map<string, Promise<Float32Array | null>>();

async function compute(address: string): Promise<Float32Array | null> {
  const input = new Input({
    source: new UrlSource(address, { getRetryDelay: () => null, handleUnhandledError: () => {} }),
    formats: ALL_FORMATS,
  });
  try {
    const track = await input.getPrimaryAudioTrack();
    if (!track || !(await track.canDecode())) return null;
    const builder = new PeakBuilder(await track.computeDuration());
    for await (const { buffer, timestamp } of new AudioBufferSink(track).buffers()) {
      const channels = Array.from({ length: buffer.numberOfChannels }, (_, c) => buffer.getChannelData(c));
      builder.add(channels, buffer.sampleRate, timestamp);
    }
    return builder.peaks;
  } catch {
    return null;
  } finally {
    input.dispose();
  }
}

export function loadPeaks(address: string): Promise<Float32Array | null> {
  let peaks = computed.get(address);
  if (!peaks) {
    peaks = compute(address);
    computed.set(address, peaks);
  }
  return peaks;
}
