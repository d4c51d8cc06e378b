// The export's arithmetic: how many frames a project gives, and which of them each one-second
// audio window carries. Both ends of a window count in whole audio frames from 0, so windows
// join without gap or overlap.
export const AUDIO_RATE = 48_000;
export const AUDIO_CHANNELS = 2;
// A frame whose time lies a rounding error past its window still belongs to it.
const timeSlack = 0.000000001;

export const frameCount = (duration: number, fps: number) => Math.max(1, Math.round(duration * fps));

export interface RenderWindow {
  // Seconds: the window's start and end on the timeline.
  start: number;
  end: number;
  // Frame numbers: the first one drawn in this window and the one after its last.
  firstFrame: number;
  endFrame: number;
  // Audio frames to mix for this window; 0 when the window holds no time.
  audioFrames: number;
}

export function audioWindowFrames(start: number, end: number): number {
  return Math.max(1, Math.round(end * AUDIO_RATE) - Math.round(start * AUDIO_RATE));
}

export function* renderWindows(duration: number, fps: number): Generator<RenderWindow> {
  const total = frameCount(duration, fps);
  let frame = 0;
  for (let start = 0; frame < total; start += 1) {
    const end = Math.min(duration, start + 1);
    const firstFrame = frame;
    while (frame < total && (frame / fps < end + timeSlack || end >= duration)) frame += 1;
    yield { start, end, firstFrame, endFrame: frame, audioFrames: end > start ? audioWindowFrames(start, end) : 0 };
  }
}
