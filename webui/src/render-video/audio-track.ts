// The export's sound track: the web platform's own AudioEncoder, fed from our own buffers, its
// packets handed to the muxer. Mediabunny's sample sources read samples back out of a decoded
// AudioData before their first encode, and that read kills this host's web process; here an
// AudioData is only ever made from a buffer of ours and given straight to the encoder.
//
// The encoder's output starts late by its start-up delay (about 33 ms for this web view's AAC).
// The delay is measured once by encoding an impulse and decoding it with the web audio stack;
// the packets are then timed that much earlier, and the file's edit list hides the lead-in.
import { EncodedAudioPacketSource, EncodedPacket } from "mediabunny";
import { decodePackets } from "./clip-sound";
import type { RenderAudioCodec } from "./codec-choice";
import { PacketClock, packetSamples, peakDelay } from "./packet-timing";

const bitrates: Record<RenderAudioCodec, number> = {
  // Mediabunny's high quality for stereo at 48 kHz.
  aac: 192_000,
  opus: 130_000,
};

function encoderConfig(codec: RenderAudioCodec, numberOfChannels: number, sampleRate: number): AudioEncoderConfig {
  return {
    codec: codec === "aac" ? "mp4a.40.2" : "opus",
    bitrate: bitrates[codec],
    numberOfChannels,
    sampleRate,
    ...(codec === "aac" ? { aac: { format: "aac" as const } } : { opus: { format: "opus" as const } }),
  };
}

function planarData(planes: Float32Array<ArrayBuffer>, numberOfChannels: number, sampleRate: number, timestamp: number) {
  const numberOfFrames = planes.length / numberOfChannels;
  return new AudioData({
    format: "f32-planar",
    sampleRate,
    numberOfChannels,
    numberOfFrames,
    timestamp: Math.round((timestamp * 1_000_000) / sampleRate),
    data: planes,
  });
}

// Enough queued work to keep the encoder busy without holding many seconds of sound.
const maxQueue = 4;
// Silence after the end that pushes out what the encoder holds back, in samples beyond its delay.
const flushTail = 4096;
const probeLength = 24_000;
const probeImpulseAt = 4096;

// The encoder's start-up delay in samples: an impulse goes in, and the peak of its decoded sound
// shows how much later it came out. A probe that cannot run counts as no delay.
async function measureDelay(codec: RenderAudioCodec, numberOfChannels: number, sampleRate: number): Promise<number> {
  const packets: EncodedPacket[] = [];
  let meta: EncodedAudioChunkMetadata | undefined;
  let failure: unknown = null;
  const encoder = new AudioEncoder({
    output: (chunk, chunkMeta) => {
      const data = new Uint8Array(chunk.byteLength);
      chunk.copyTo(data);
      packets.push(new EncodedPacket(data, "key", 0, 0));
      meta ??= chunkMeta;
    },
    error: (error) => {
      failure ??= error;
    },
  });
  try {
    encoder.configure(encoderConfig(codec, numberOfChannels, sampleRate));
    const length = probeLength + flushTail;
    const planes = new Float32Array(length * numberOfChannels);
    for (let channel = 0; channel < numberOfChannels; channel += 1) planes[channel * length + probeImpulseAt] = 1;
    const data = planarData(planes, numberOfChannels, sampleRate, 0);
    encoder.encode(data);
    data.close();
    await encoder.flush();
    if (failure !== null || !meta?.decoderConfig) return 0;
    const clock = new PacketClock(sampleRate, 0);
    const timed = packets.map((packet) => packet.clone(clock.next(packetSamples(codec, packet.data, sampleRate))!));
    const decoded = await decodePackets(codec, meta.decoderConfig, timed);
    if (!decoded) return 0;
    return peakDelay(decoded.getChannelData(0), probeImpulseAt);
  } catch {
    return 0;
  } finally {
    if (encoder.state !== "closed") encoder.close();
  }
}

const measuredDelays = new Map<string, Promise<number>>();

export function encoderDelay(codec: RenderAudioCodec, numberOfChannels: number, sampleRate: number): Promise<number> {
  const key = `${codec}/${numberOfChannels}/${sampleRate}`;
  let delay = measuredDelays.get(key);
  if (!delay) {
    delay = measureDelay(codec, numberOfChannels, sampleRate);
    measuredDelays.set(key, delay);
  }
  return delay;
}

export class AudioTrackEncoder {
  readonly source: EncodedAudioPacketSource;
  private readonly encoder: AudioEncoder;
  private readonly codec: RenderAudioCodec;
  private readonly channels: number;
  private readonly sampleRate: number;
  private readonly delay: number;
  private readonly clock: PacketClock;
  private failure: unknown = null;
  // The muxer takes packets one at a time, in the encoder's order.
  private muxed: Promise<void> = Promise.resolve();
  private framesIn = 0;

  // `delay` is the encoder's start-up delay in samples (`encoderDelay`).
  constructor(codec: RenderAudioCodec, channels: number, sampleRate: number, delay: number) {
    this.codec = codec;
    this.channels = channels;
    this.sampleRate = sampleRate;
    this.delay = delay;
    this.clock = new PacketClock(sampleRate, delay);
    this.source = new EncodedAudioPacketSource(codec);
    this.encoder = new AudioEncoder({
      output: (chunk, meta) => this.take(chunk, meta),
      error: (error) => {
        this.failure ??= error;
      },
    });
    this.encoder.configure(encoderConfig(codec, channels, sampleRate));
  }

  private take(chunk: EncodedAudioChunk, meta: EncodedAudioChunkMetadata | undefined) {
    const data = new Uint8Array(chunk.byteLength);
    chunk.copyTo(data);
    const timed = this.clock.next(packetSamples(this.codec, data, this.sampleRate));
    if (!timed) return;
    const packet = new EncodedPacket(data, "key", timed.timestamp, timed.duration);
    this.muxed = this.muxed
      .then(() => (this.failure === null ? this.source.add(packet, meta) : undefined))
      .catch((error: unknown) => {
        this.failure ??= error;
      });
  }

  private check() {
    if (this.failure !== null) throw this.failure;
  }

  private encode(planes: Float32Array<ArrayBuffer>) {
    const data = planarData(planes, this.channels, this.sampleRate, this.framesIn);
    this.framesIn += data.numberOfFrames;
    try {
      this.encoder.encode(data);
    } finally {
      data.close();
    }
  }

  // Each buffer follows the one before it without a gap.
  async add(buffer: AudioBuffer): Promise<void> {
    this.check();
    const frames = buffer.length;
    const planes = new Float32Array(frames * this.channels);
    for (let channel = 0; channel < this.channels; channel += 1) {
      buffer.copyFromChannel(planes.subarray(channel * frames, (channel + 1) * frames), channel);
    }
    this.encode(planes);
    while (this.encoder.encodeQueueSize > maxQueue && this.failure === null) {
      await new Promise((resolve) => this.encoder.addEventListener("dequeue", resolve, { once: true }));
    }
    await this.muxed;
    this.check();
  }

  // Every packet of the sound is in the muxer once this settles.
  async flush(): Promise<void> {
    this.check();
    this.clock.end = this.framesIn;
    this.encode(new Float32Array((this.delay + flushTail) * this.channels));
    await this.encoder.flush();
    await this.muxed;
    this.check();
  }

  close(): void {
    if (this.encoder.state !== "closed") this.encoder.close();
  }
}
