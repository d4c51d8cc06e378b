// The editor's clock lives outside React: made once and stopped for good when the editor goes;
// its end follows the project, and the audio clips play along with it.
import { useEffect, useLayoutEffect, useState } from "react";
import { PlaybackClock } from "../../../scene/clock";
import type { EditorClip, EditorFile } from "../../../scene/project";
import { useAudioPlayback } from "./use-audio-playback";

const setClockDuration = (clock: PlaybackClock, duration: number) => {
  clock.duration = duration;
};

export function usePlaybackClock(): PlaybackClock {
  const [clock] = useState(() => new PlaybackClock());
  useEffect(() => () => clock.dispose(), [clock]);
  return clock;
}

export function usePlayback(
  clock: PlaybackClock,
  duration: number,
  clips: EditorClip[],
  files: ReadonlyMap<string, EditorFile>,
): void {
  useLayoutEffect(() => setClockDuration(clock, duration), [clock, duration]);
  useAudioPlayback(clock, clips, files);
}
