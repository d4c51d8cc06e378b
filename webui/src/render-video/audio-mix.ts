// The export's sound: each clip's decoded sound is placed, one window at a time, into an
// offline context of the output's channels and rate, at the clip's volume.
import { AudioBufferSink, type WrappedAudioBuffer } from "mediabunny";
import { clipEnd, type EditorFile, type MediaClip } from "../scene/project";
import { decodeStep } from "./decode-step";
import { AUDIO_CHANNELS, AUDIO_RATE, audioWindowFrames } from "./frame-plan";
import type { InputCache } from "./input-cache";

export class AudioClipMixer {
  private readonly clip: MediaClip;
  private readonly file: EditorFile;
  private readonly sink: Promise<AudioBufferSink | null>;
  private readonly decodeMs: number;
  private buffers: AsyncGenerator<WrappedAudioBuffer, void> | null = null;
  private held: WrappedAudioBuffer | null = null;
  private finished = false;

  constructor(clip: MediaClip, file: EditorFile, cache: InputCache, decodeMs: number) {
    this.clip = clip;
    this.file = file;
    this.decodeMs = decodeMs;
    this.sink = this.step(
      (async () => {
        const track = await cache.get(file).getPrimaryAudioTrack();
        return track && (await track.canDecode()) ? new AudioBufferSink(track) : null;
      })(),
    );
    // A stall here is reported by the first window that needs this clip's sound.
    this.sink.catch(() => {});
  }

  private step<T>(work: Promise<T>) {
    return decodeStep(work, this.decodeMs, this.file.name);
  }

  async schedule(context: BaseAudioContext, w0: number, w1: number): Promise<void> {
    const { clip } = this;
    const from = Math.max(w0, clip.start);
    const to = Math.min(w1, clipEnd(clip));
    if (to <= from || this.finished) return;
    const sink = await this.sink;
    if (!sink) return;
    this.buffers ??= sink.buffers(clip.offset + (from - clip.start), clip.offset + clip.duration);
    const gain = context.createGain();
    gain.gain.value = clip.volume;
    gain.connect(context.destination);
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

  close(): void {
    void this.buffers?.return();
  }
}

export async function mixAudioWindow(mixers: readonly AudioClipMixer[], w0: number, w1: number): Promise<AudioBuffer> {
  const context = new OfflineAudioContext(AUDIO_CHANNELS, audioWindowFrames(w0, w1), AUDIO_RATE);
  for (const mixer of mixers) await mixer.schedule(context, w0, w1);
  return context.startRendering();
}
