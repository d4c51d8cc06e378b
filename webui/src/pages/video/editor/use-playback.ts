// The editor's clock, which lives outside React: made once, stopped when the step is hidden,
// its end following the project; the audio clips play along with it.
import { useEffect, useLayoutEffect, useState } from "react";
import { PlaybackClock } from "../../../scene/clock";
import type { EditorClip, EditorFile } from "../../../scene/project";
import { useAudioPlayback } from "./use-audio-playback";

const setClockDuration = (clock: PlaybackClock, duration: number) => {
  clock.duration = duration;
};

export function usePlayback(
  active: boolean,
  duration: number,
  clips: EditorClip[],
  files: ReadonlyMap<string, EditorFile>,
): PlaybackClock {
  const [clock] = useState(() => new PlaybackClock());
  useEffect(() => () => clock.dispose(), [clock]);
  useEffect(() => {
    if (!active) clock.pause();
  }, [active, clock]);
  useLayoutEffect(() => setClockDuration(clock, duration), [clock, duration]);
  useAudioPlayback(clock, clips, files);
  return clock;
}
