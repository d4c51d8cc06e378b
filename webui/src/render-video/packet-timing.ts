// Where each encoded sound packet lies on the timeline. This web view's AudioEncoder stamps every
// packet with the time of the buffer it came from, so packets are timed here by the samples they
// carry, counted from the first, less the encoder's start-up delay.
import type { RenderAudioCodec } from "./codec-choice";

const aacFrameSamples = 1024;

// Milliseconds per frame of an Opus packet, by the configuration number in its first byte.
function opusFrameMs(config: number): number {
  if (config < 12) return [10, 20, 40, 60][config % 4];
  if (config < 16) return [10, 20][config % 2];
  return [2.5, 5, 10, 20][config % 4];
}

// Samples per channel at 48 kHz in one Opus packet; 0 for a packet too short to read.
export function opusPacketSamples(data: Uint8Array): number {
  if (data.length === 0) return 0;
  const toc = data[0];
  const code = toc & 3;
  const frames = code === 0 ? 1 : code < 3 ? 2 : data.length > 1 ? data[1] & 0x3f : 0;
  return Math.round(opusFrameMs(toc >> 3) * 48) * frames;
}

// Samples per channel in one packet of the codec, at the track's rate.
export function packetSamples(codec: RenderAudioCodec, data: Uint8Array, sampleRate: number): number {
  return codec === "aac" ? aacFrameSamples : Math.round((opusPacketSamples(data) * sampleRate) / 48_000);
}

export interface TimedPacket {
  // Seconds on the timeline; before 0 for the encoder's start-up samples.
  timestamp: number;
  duration: number;
}

// Times the encoder's packets in order. `delay` is the encoder's start-up delay in samples; once
// `end` (in samples) is set, packets that begin at or after it carry only the silence that
// flushed the encoder and are left out.
export class PacketClock {
  private readonly sampleRate: number;
  private readonly delay: number;
  private samples = 0;
  end: number | null = null;

  constructor(sampleRate: number, delay: number) {
    this.sampleRate = sampleRate;
    this.delay = delay;
  }

  next(length: number): TimedPacket | null {
    const start = this.samples - this.delay;
    this.samples += length;
    if (this.end !== null && start >= this.end) return null;
    return { timestamp: start / this.sampleRate, duration: length / this.sampleRate };
  }
}

// The delay, in samples, from where an impulse went into the encoder to where the decoded
// sound has its peak.
export function peakDelay(decoded: Float32Array, impulseAt: number): number {
  let peak = 0;
  for (let i = 1; i < decoded.length; i += 1) {
    if (Math.abs(decoded[i]) > Math.abs(decoded[peak])) peak = i;
  }
  return Math.max(0, peak - impulseAt);
}
