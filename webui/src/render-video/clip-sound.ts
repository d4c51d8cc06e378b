// Compressed sound for the export, decoded by the web audio stack: the packets go, undecoded,
// into a small MP4 in memory that decodeAudioData reads. Decoding through WebCodecs would leave
// the samples in an AudioData, and reading them back out of one kills this host's web process.
import {
  BufferTarget,
  EncodedAudioPacketSource,
  EncodedPacketSink,
  Mp4OutputFormat,
  Output,
  type AudioCodec,
  type EncodedPacket,
  type InputAudioTrack,
} from "mediabunny";
import { AUDIO_CHANNELS, AUDIO_RATE } from "./frame-plan";

// The packets' sound at the output's rate, its first sample at the first packet's time.
export async function decodePackets(
  codec: AudioCodec,
  decoderConfig: AudioDecoderConfig,
  packets: AsyncIterable<EncodedPacket> | Iterable<EncodedPacket>,
): Promise<AudioBuffer | null> {
  const target = new BufferTarget();
  const output = new Output({ format: new Mp4OutputFormat(), target });
  const source = new EncodedAudioPacketSource(codec);
  output.addAudioTrack(source);
  await output.start();
  let meta: EncodedAudioChunkMetadata | undefined = { decoderConfig };
  for await (const packet of packets) {
    await source.add(packet, meta);
    meta = undefined;
  }
  if (meta) {
    await output.cancel();
    return null;
  }
  await output.finalize();
  return target.buffer && new OfflineAudioContext(AUDIO_CHANNELS, 1, AUDIO_RATE).decodeAudioData(target.buffer);
}

export interface ClipSound {
  buffer: AudioBuffer;
  // Where the buffer begins in the file, in seconds.
  start: number;
}

// A packet or two before and after the span, so that its edges decode whole.
const margin = 0.1;

// The sound of the file from `from` to `to` seconds (and a little around it), or none.
export async function decodeClipSound(track: InputAudioTrack, from: number, to: number): Promise<ClipSound | null> {
  const config = await track.getDecoderConfig();
  if (!track.codec || !config) return null;
  const sink = new EncodedPacketSink(track);
  const first = (await sink.getPacket(Math.max(0, from - margin))) ?? (await sink.getFirstPacket());
  if (!first) return null;
  // Timed from the first packet, so that the MP4 in memory has no edit list to honour.
  async function* span() {
    for await (const packet of sink.packets(first!)) {
      if (packet.timestamp >= to + margin) return;
      yield packet.clone({ timestamp: packet.timestamp - first!.timestamp });
    }
  }
  const buffer = await decodePackets(track.codec, config, span());
  return buffer && { buffer, start: first.timestamp };
}
