// The export's sound track: the web platform's own AudioEncoder, fed from our own buffers, its
// packets handed to the muxer. Mediabunny's sample sources read samples back out of a decoded
// AudioData before their first encode, and that read kills this host's web process; here an
// AudioData is only ever made from a buffer of ours and given straight to the encoder.
import { EncodedAudioPacketSource, EncodedPacket } from "mediabunny";
import type { RenderAudioCodec } from "./codec-choice";

const encoderConfigs: Record<RenderAudioCodec, { codec: string; bitrate: number }> = {
  aac: { codec: "mp4a.40.2", bitrate: 192_000 },
  opus: { codec: "opus", bitrate: 128_000 },
};

// Enough queued work to keep the encoder busy without holding many seconds of sound.
const maxQueue = 4;

export class AudioTrackEncoder {
  readonly source: EncodedAudioPacketSource;
  private readonly encoder: AudioEncoder;
  private failure: unknown = null;
  // The muxer takes packets one at a time, in the encoder's order.
  private muxed: Promise<void> = Promise.resolve();
  private framesDone = 0;

  constructor(codec: RenderAudioCodec, channels: number, sampleRate: number) {
    this.source = new EncodedAudioPacketSource(codec);
    this.encoder = new AudioEncoder({
      output: (chunk, meta) => {
        const packet = EncodedPacket.fromEncodedChunk(chunk);
        this.muxed = this.muxed.then(() => this.failure === null ? this.source.add(packet, meta) : undefined).catch((error: unknown) => {
          this.failure ??= error;
        });
      },
      error: (error) => {
        this.failure ??= error;
      },
    });
    const config = encoderConfigs[codec];
    this.encoder.configure({
      ...config,
      numberOfChannels: channels,
      sampleRate,
      ...(codec === "aac" ? { aac: { format: "aac" as const } } : { opus: { format: "opus" as const } }),
    });
  }

  private check() {
    if (this.failure !== null) throw this.failure;
  }

  // Each buffer follows the one before it without a gap.
  async add(buffer: AudioBuffer): Promise<void> {
    this.check();
    const frames = buffer.length;
    const planes = new Float32Array(frames * buffer.numberOfChannels);
    for (let channel = 0; channel < buffer.numberOfChannels; channel += 1) {
      buffer.copyFromChannel(planes.subarray(channel * frames, (channel + 1) * frames), channel);
    }
    const data = new AudioData({
      format: "f32-planar",
      sampleRate: buffer.sampleRate,
      numberOfChannels: buffer.numberOfChannels,
      numberOfFrames: frames,
      timestamp: Math.round((this.framesDone * 1_000_000) / buffer.sampleRate),
      data: planes,
    });
    this.framesDone += frames;
    try {
      this.encoder.encode(data);
    } finally {
      data.close();
    }
    while (this.encoder.encodeQueueSize > maxQueue && this.failure === null) {
      await new Promise((resolve) => this.encoder.addEventListener("dequeue", resolve, { once: true }));
    }
    await this.muxed;
    this.check();
  }

  // Every packet is in the muxer once this settles.
  async flush(): Promise<void> {
    this.check();
    await this.encoder.flush();
    await this.muxed;
    this.check();
  }

  close(): void {
    if (this.encoder.state !== "closed") this.encoder.close();
  }
}
