// The editor's clock, which the preview, the timeline and the audio follow, and the rule that
// keeps a media element in step with it.
import { clipEnd, type MediaClip } from "./project";

export class PlaybackClock {
  time = 0;
  playing = false;
  duration = 0;
  startedAt = 0;
  private readonly listeners = new Set<() => void>();
  private frame: number | null = null;

  get current(): number {
    return this.time;
  }

  getTime(): number {
    return this.time;
  }

  get isPlaying(): boolean {
    return this.playing;
  }

  getPlaying(): boolean {
    return this.playing;
  }

  subscribe(listener: () => void): () => void {
    // A wrapper per subscription, so the same function subscribed twice is called twice.
    const entry = () => listener();
    this.listeners.add(entry);
    return () => {
      this.listeners.delete(entry);
    };
  }

  play(): void {
    if (this.playing) return;
    if (this.time >= this.duration) this.time = 0;
    this.playing = true;
    this.startedAt = performance.now() - this.time * 1000;
    this.frame = requestAnimationFrame(this.tick);
    this.notify();
  }

  pause(): void {
    if (!this.playing) return;
    this.cancelFrame();
    this.playing = false;
    this.notify();
  }

  seek(time: number): void {
    if (!Number.isFinite(time)) return;
    this.time = Math.min(Math.max(time, 0), this.duration);
    this.startedAt = performance.now() - this.time * 1000;
    this.notify();
  }

  dispose(): void {
    this.cancelFrame();
    this.listeners.clear();
  }

  private readonly tick = (now: number) => {
    this.frame = null;
    if (!this.playing) return;
    this.time = (now - this.startedAt) / 1000;
    if (this.time >= this.duration) {
      this.time = this.duration;
      this.playing = false;
    } else {
      this.frame = requestAnimationFrame(this.tick);
    }
    this.notify();
  };

  private cancelFrame(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

export function syncMediaElement(element: HTMLMediaElement, clip: MediaClip, time: number, playing: boolean): void {
  element.volume = Math.min(1, Math.max(0, clip.volume));
  if (!(clip.start <= time && time < clipEnd(clip))) {
    element.pause();
    return;
  }
  const position = time - clip.start + clip.offset;
  const away = Math.abs(element.currentTime - position);
  if (playing) {
    if (element.paused) {
      element.currentTime = position;
      element.play()?.catch(() => {});
    } else if (away > 0.25) {
      element.currentTime = position;
    }
  } else {
    element.pause();
    if (!element.seeking && away > 0.04) element.currentTime = position;
  }
}
