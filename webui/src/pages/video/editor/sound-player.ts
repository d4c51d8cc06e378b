// One audio clip's sound, kept in step with the clock by an audio element. A long WAV file plays
// from copies of the stretch around the playhead (at most two at a time, the next made ready
// while the current one plays); any other file plays from a copy of it whole.
import { syncMediaElement } from "../../../scene/clock";
import type { MediaClip } from "../../../scene/project";
import { afterPaint } from "./background";
import { attachMedia, readPieces } from "./media-blobs";
import { heardInWindows, nearNext, soundWindow, wavHeader, windowIndexAt, type SoundWindow } from "./sound-windows";
import { wavLayout, type WavLayout } from "./wav-layout";

// A WAV header with its chunks before the samples is a few kilobytes at most.
const headBytes = 1 << 16;
// A stretch is read in ranges of this size, a frame drawn between them: the page's thread takes
// an answer's bytes in one go (a whole stretch held it for seconds on a busy machine, while the
// clock played).
const rangeBytes = 512 * 1024;

interface Stretch {
  window: SoundWindow;
  element: HTMLAudioElement;
  controller: AbortController;
  url: string | null;
}

interface Moment {
  clip: MediaClip;
  time: number;
  playing: boolean;
}

const makeElement = () => {
  const element = new Audio();
  element.preload = "auto";
  return element;
};

function totalSize(response: Response): number {
  const range = response.headers.get("Content-Range")?.match(/\/(\d+)$/);
  return Number(range?.[1] ?? response.headers.get("Content-Length")) || 0;
}

// The file's layout when it is a WAV file long enough to be heard in stretches.
async function readLongWav(address: string): Promise<WavLayout | null> {
  try {
    await afterPaint();
    const response = await fetch(address, { headers: { Range: `bytes=0-${headBytes - 1}` } });
    if (!response.ok || !response.body) return null;
    const size = totalSize(response);
    const reader = response.body.getReader();
    const parts: Uint8Array[] = [];
    let read = 0;
    while (read < headBytes) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      read += value.length;
    }
    void reader.cancel().catch(() => {});
    const head = new Uint8Array(read);
    parts.reduce((at, part) => (head.set(part, at), at + part.length), 0);
    const layout = wavLayout(head, size);
    return layout && heardInWindows(layout) ? layout : null;
  } catch {
    return null;
  }
}

// Read once per address for the life of the page, as the files' lengths and peaks are.
const layouts = new Map<string, Promise<WavLayout | null>>();

function longWav(address: string): Promise<WavLayout | null> {
  let layout = layouts.get(address);
  if (!layout) {
    layout = readLongWav(address);
    layouts.set(address, layout);
  }
  return layout;
}

export class SoundPlayer {
  private moment: Moment | null = null;
  private layout: WavLayout | null = null;
  private whole: { element: HTMLAudioElement; detach: () => void } | null = null;
  private readonly stretches = new Map<number, Stretch>();
  private detached = false;

  constructor(private readonly address: string) {
    void longWav(address).then((layout) => {
      if (this.detached) return;
      this.layout = layout;
      if (!layout) {
        const element = makeElement();
        this.whole = { element, detach: attachMedia(element, address, () => this.resync()) };
      }
      this.resync();
    });
  }

  sync(clip: MediaClip, time: number, playing: boolean): void {
    this.moment = { clip, time, playing };
    if (this.whole) {
      syncMediaElement(this.whole.element, clip, time, playing);
      return;
    }
    const layout = this.layout;
    if (!layout) return;
    const position = time - clip.start + clip.offset;
    const index = windowIndexAt(layout, position);
    const current = this.stretch(layout, index);
    const wanted = new Set([index]);
    if (playing && nearNext(layout, current.window, position)) {
      this.stretch(layout, index + 1);
      wanted.add(index + 1);
    }
    for (const [other, stretch] of this.stretches) {
      if (other === index) continue;
      if (wanted.has(other)) stretch.element.pause();
      else this.drop(other);
    }
    if (current.url) syncMediaElement(current.element, { ...clip, offset: clip.offset - current.window.from }, time, playing);
  }

  detach(): void {
    this.detached = true;
    const whole = this.whole;
    if (whole) {
      // Let go a turn later: a player of the same file made in the same change (a clip moved or
      // replaced) takes the copy over instead of reading the file again.
      whole.element.pause();
      setTimeout(whole.detach, 0);
    }
    for (const index of [...this.stretches.keys()]) this.drop(index);
  }

  private resync() {
    const moment = this.moment;
    if (moment && !this.detached) this.sync(moment.clip, moment.time, moment.playing);
  }

  private stretch(layout: WavLayout, index: number): Stretch {
    const known = this.stretches.get(index);
    if (known) return known;
    const made: Stretch = { window: soundWindow(layout, index), element: makeElement(), controller: new AbortController(), url: null };
    this.stretches.set(index, made);
    void this.copy(layout, made);
    return made;
  }

  private async copy(layout: WavLayout, stretch: Stretch) {
    const { byteFrom, byteTo } = stretch.window;
    const { signal } = stretch.controller;
    try {
      const parts: BlobPart[] = [wavHeader(layout, byteTo - byteFrom) as BlobPart];
      for (let at = byteFrom; at < byteTo; at += rangeBytes) {
        if (at > byteFrom) await afterPaint();
        const end = Math.min(byteTo, at + rangeBytes);
        const response = await fetch(this.address, { headers: { Range: `bytes=${at}-${end - 1}` }, signal });
        if (response.status !== 206 || !response.body) return;
        const body = await readPieces(response, () => signal.aborted);
        if (!body || signal.aborted) return;
        parts.push(body);
      }
      stretch.url = URL.createObjectURL(new Blob(parts, { type: "audio/wav" }));
      stretch.element.src = stretch.url;
      this.resync();
    } catch {
      // A stretch that cannot be read stays silent; the next sync asks again only once it is dropped.
    }
  }

  private drop(index: number) {
    const stretch = this.stretches.get(index);
    if (!stretch) return;
    this.stretches.delete(index);
    stretch.controller.abort();
    stretch.element.pause();
    stretch.element.removeAttribute("src");
    stretch.element.load();
    if (stretch.url) URL.revokeObjectURL(stretch.url);
  }
}
