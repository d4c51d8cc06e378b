// A compressed clip's sound for the export, decoded by the web audio stack: the packets of the
// span it plays go, undecoded, into a small MP4 in memory that decodeAudioData reads. Decoding
// through WebCodecs would leave the samples in an AudioData, and reading them back out of one
// kills this host's web process.
import {
  BufferTarget,
  EncodedAudioPacketSource,
  EncodedPacketSink,
  Mp4OutputFormat,
  Output,
  type InputAudioTrack,
} from "mediabunny";
import { AUDIO_CHANNELS, AUDIO_RATE } from "./frame-plan";

export interface ClipSound {
  buffer: AudioBuffer;
  // Where the buffer begins in the file, in seconds.
  start: number;
}

// A packet or two before and after the span, so that its edges decode whole.
const margin = 0.1;

export async function decodeClipSound(track: InputAudioTrack, from: number, to: number): Promise<ClipSound | null> {
  const config = await track.getDecoderConfig();
  if (!track.codec || !config) return null;
  const sink = new EncodedPacketSink(track);
  const first = (await sink.getPacket(Math.max(0, from - margin))) ?? (await sink.getFirstPacket());
  if (!first) return null;
  const target = new BufferTarget();
  const output = new Output({ format: new Mp4OutputFormat(), target });
  const source = new EncodedAudioPacketSource(track.codec);
  output.addAudioTrack(source);
  await output.start();
  let meta: { decoderConfig: AudioDecoderConfig } | undefined = { decoderConfig: config };
  for await (const packet of sink.packets(first)) {
    if (packet.timestamp >= to + margin) break;
    await source.add(packet.clone({ timestamp: packet.timestamp - first.timestamp }), meta);
    meta = undefined;
  }
  await output.finalize();
  if (!target.buffer) return null;
  const context = new OfflineAudioContext(AUDIO_CHANNELS, 1, AUDIO_RATE);
  return { buffer: await context.decodeAudioData(target.buffer), start: first.timestamp };
}
