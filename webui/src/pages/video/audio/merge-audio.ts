// Joins audio files into one WAV in the page: each file is fetched and decoded at 44,100 Hz,
// then the tracks are written one after another.
import { t } from "../../../lib/i18n";
import { encodeWav, WAV_RATE, wavFits } from "./wav";

export interface MergedWav {
  blob: Blob;
  duration: number;
}

// A RangeError here means the joined audio cannot be held or described: too long to merge.
function tooLong(): RangeError {
  return new RangeError(t("audio.mergeTooLong"));
}

async function decode(context: BaseAudioContext, bytes: ArrayBuffer, n: number): Promise<AudioBuffer> {
  try {
    return await context.decodeAudioData(bytes);
  } catch (error) {
    if (error instanceof RangeError) throw tooLong();
    throw new Error(t("audio.decodeFailed", { n }), { cause: error });
  }
}

export async function mergeAudioToWav(
  urls: readonly string[],
  onProgress?: (done: number, total: number) => void,
): Promise<MergedWav> {
  // Used only to decode: decoding resamples to the context's rate and keeps each file's channels.
  const context = new OfflineAudioContext(1, 1, WAV_RATE);
  const tracks: AudioBuffer[] = [];
  let frames = 0;
  let channels = 1;
  for (const [index, url] of urls.entries()) {
    const n = index + 1;
    const response = await fetch(url);
    if (!response.ok) throw new Error(t("audio.loadFailed", { n, status: response.status }));
    const track = await decode(context, await response.arrayBuffer(), n);
    frames += track.length;
    channels = Math.max(channels, track.numberOfChannels);
    // Checked as each track arrives, so an impossible join stops before decoding the rest.
    if (!wavFits(frames, channels)) throw tooLong();
    tracks.push(track);
    onProgress?.(n, urls.length);
  }
  let wav: ArrayBuffer;
  try {
    wav = encodeWav(tracks);
  } catch (error) {
    if (error instanceof RangeError) throw tooLong();
    throw error;
  }
  return { blob: new Blob([wav], { type: "audio/wav" }), duration: frames / WAV_RATE };
}

// The message of a failed join or conversion.
export function mergeFailureMessage(error: unknown, fallback: string): string {
  if (error instanceof RangeError) return t("audio.mergeTooLong");
  return error instanceof Error && error.message ? error.message : fallback;
}
