// The joined track's file: RIFF/WAVE, 16-bit PCM at 44,100 Hz, channels interleaved, the
// tracks one after another (never mixed).

export const WAV_RATE = 44_100;
const HEADER_BYTES = 44;
// The RIFF size field (36 + data bytes) is unsigned 32-bit; a longer join has no valid header.
const MAX_RIFF_SIZE = 0xffff_ffff;

// What a decoded track offers; an AudioBuffer is one.
export interface PcmTrack {
  readonly numberOfChannels: number;
  readonly length: number;
  getChannelData(channel: number): Float32Array;
}

export function wavFits(frames: number, channels: number): boolean {
  return 36 + frames * channels * 2 <= MAX_RIFF_SIZE;
}

// Clamped to -1..1; negatives scale by 32768 and the rest by 32767, the fraction cut towards
// zero (`| 0`, which also turns a NaN into silence).
export function toSample(value: number): number {
  const clamped = value < -1 ? -1 : value > 1 ? 1 : value;
  return (clamped < 0 ? clamped * 32768 : clamped * 32767) | 0;
}

function writeHeader(view: DataView, channels: number, dataBytes: number): void {
  const ascii = (at: number, text: string) => {
    for (let i = 0; i < text.length; i += 1) view.setUint8(at + i, text.charCodeAt(i));
  };
  ascii(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  ascii(8, "WAVE");
  ascii(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, channels, true);
  view.setUint32(24, WAV_RATE, true);
  view.setUint32(28, WAV_RATE * channels * 2, true);
  view.setUint16(32, channels * 2, true);
  view.setUint16(34, 16, true);
  ascii(36, "data");
  view.setUint32(40, dataBytes, true);
}

// As many channels as the widest track; a narrower track repeats its last channel in the
// others (a mono track fills them all). A join too long for the header, or for memory, throws
// a RangeError before anything is written.
export function encodeWav(tracks: readonly PcmTrack[]): ArrayBuffer {
  const channels = Math.max(1, ...tracks.map((track) => track.numberOfChannels));
  const frames = tracks.reduce((sum, track) => sum + track.length, 0);
  if (!wavFits(frames, channels)) throw new RangeError("the joined audio does not fit a WAV header");
  const dataBytes = frames * channels * 2;
  const buffer = new ArrayBuffer(HEADER_BYTES + dataBytes);
  writeHeader(new DataView(buffer), channels, dataBytes);
  const samples = new Int16Array(buffer, HEADER_BYTES);
  let start = 0;
  for (const track of tracks) {
    const last = Math.max(0, track.numberOfChannels - 1);
    for (let channel = 0; channel < channels; channel += 1) {
      const source = track.getChannelData(Math.min(channel, last));
      for (let frame = 0, at = start * channels + channel; frame < track.length; frame += 1, at += channels) {
        samples[at] = toSample(source[frame]);
      }
    }
    start += track.length;
  }
  return buffer;
}
