// The export's sound: each clip's decoded sound is placed, one window at a time, into an
// offline context of the output's channels and rate, at the clip's volume. PCM is read as it
// plays; compressed sound is decoded a piece at a time as the windows reach it (see clip-sound).
import { AudioBufferSink, EncodedPacketSink, PCM_AUDIO_CODECS, type InputAudioTrack, type WrappedAudioBuffer } from "mediabunny";
import { clipEnd, type EditorFile, type MediaClip } from "../scene/project";
import { decodeClipSound, type ClipSound } from "./clip-sound";
import { decodeStep } from "./decode-step";
import { AUDIO_CHANNELS, AUDIO_RATE, audioWindowFrames } from "./frame-plan";
import type { InputCache } from "./input-cache";
import { hasEnded } from "./passing";

// Seconds of compressed sound decoded at once: a long clip never lies decoded whole in memory.
const pieceSeconds = 10;

interface SoundPiece {
  sound: ClipSound;
  // The span of the file, in seconds, that the piece serves.
  from: number;
  to: number;
}

// This web view holds the page 40-270 ms at the first packet reader's end late in a render; here it costs nothing.
async function endPacketReader(track: InputAudioTrack) {
  await new EncodedPacketSink(track).packets().return();
}

export class AudioClipMixer {
  private readonly clip: MediaClip;
  private readonly file: EditorFile;
  private readonly sound: Promise<{ sink: AudioBufferSink } | { track: InputAudioTrack } | null>;
  private readonly decodeMs: number;
  private buffers: AsyncGenerator<WrappedAudioBuffer, void> | null = null;
  private held: WrappedAudioBuffer | null = null;
  private piece: SoundPiece | null = null;
  private finished = false;

  constructor(clip: MediaClip, file: EditorFile, cache: InputCache, decodeMs: number) {
    this.clip = clip;
    this.file = file;
    this.decodeMs = decodeMs;
    this.sound = this.step(
      (async () => {
        const track = await cache.get(file).getPrimaryAudioTrack();
        if (!track?.codec) return null;
        await endPacketReader(track);
        if ((PCM_AUDIO_CODECS as readonly string[]).includes(track.codec)) {
          return (await track.canDecode()) ? { sink: new AudioBufferSink(track) } : null;
        }
        return { track };
      })(),
    );
    // A stall here is reported by the first window that needs this clip's sound.
    this.sound.catch(() => {});
  }

  private step<T>(work: Promise<T>) {
    return decodeStep(work, this.decodeMs, this.file.name);
  }

  // The decoded piece that holds the file's time `at`; none past the clip's end or after a failure.
  private async pieceAt(track: InputAudioTrack, at: number): Promise<SoundPiece | null> {
    if (this.piece && this.piece.from <= at && at < this.piece.to) return this.piece;
    this.piece = null;
    const to = Math.min(at + pieceSeconds, this.clip.offset + this.clip.duration);
    if (to <= at) return null;
    const sound = await this.step(decodeClipSound(track, at, to));
    this.piece = sound && { sound, from: at, to };
    return this.piece;
  }

  async schedule(context: BaseAudioContext, w0: number, w1: number): Promise<void> {
    const { clip } = this;
    if (hasEnded(clip, w0)) {
      this.close();
      return;
    }
    const from = Math.max(w0, clip.start);
    const to = Math.min(w1, clipEnd(clip));
    if (to <= from || this.finished) return;
    const sound = await this.sound;
    if (!sound) return;
    const gain = context.createGain();
    gain.gain.value = clip.volume;
    gain.connect(context.destination);
    if ("track" in sound) {
      let at = clip.offset + (from - clip.start);
      let when = from - w0;
      for (let length = to - from; length > 0; ) {
        const piece = await this.pieceAt(sound.track, at);
        if (!piece) {
          this.finished = true;
          return;
        }
        const part = Math.min(length, piece.to - at);
        placeSound(context, gain, piece.sound, at, when, part);
        at += part;
        when += part;
        length -= part;
      }
      return;
    }
    this.buffers ??= sound.sink.buffers(clip.offset + (from - clip.start), clip.offset + clip.duration);
    for (;;) {
      let wrapped = this.held;
      this.held = null;
      if (!wrapped) {
        const taken = await this.step(this.buffers.next());
        if (!taken || taken.done) {
          this.finished = true;
          return;
        }
        wrapped = taken.value;
      }
      const begins = clip.start + (wrapped.timestamp - clip.offset);
      const partStart = Math.max(begins, from);
      const partEnd = Math.min(begins + wrapped.duration, to);
      if (partEnd > partStart) {
        const node = context.createBufferSource();
        node.buffer = wrapped.buffer;
        node.connect(gain);
        node.start(partStart - w0, partStart - begins, partEnd - partStart);
      }
      if (begins + wrapped.duration > w1) {
        this.held = wrapped;
        return;
      }
    }
  }

  // Lets go of the decoded sound; the clip is heard no more.
  close(): void {
    void this.buffers?.return().catch(() => {});
    this.buffers = null;
    this.held = null;
    this.piece = null;
    this.finished = true;
  }
}

// Plays `length` seconds of the decoded sound from `at` in the file, `when` seconds into the window.
function placeSound(context: BaseAudioContext, gain: AudioNode, sound: ClipSound, at: number, when: number, length: number) {
  const late = Math.max(0, sound.start - at);
  if (length <= late) return;
  const node = context.createBufferSource();
  node.buffer = sound.buffer;
  node.connect(gain);
  node.start(when + late, at + late - sound.start, length - late);
}

export async function mixAudioWindow(mixers: readonly AudioClipMixer[], w0: number, w1: number): Promise<AudioBuffer> {
  const context = new OfflineAudioContext(AUDIO_CHANNELS, audioWindowFrames(w0, w1), AUDIO_RATE);
  for (const mixer of mixers) await mixer.schedule(context, w0, w1);
  return context.startRendering();
}
