// The editor's clock lives outside React: made once and stopped for good when the editor goes;
// its end follows the project, and the audio clips play along with it. Background work stands
// still while it plays.
import { useEffect, useLayoutEffect, useState } from "react";
import { PlaybackClock } from "../../../scene/clock";
import type { EditorClip, EditorFile } from "../../../scene/project";
import { holdBackground } from "./background";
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
  useEffect(() => {
    let release: (() => void) | null = null;
    const follow = () => {
      if (clock.playing && !release) release = holdBackground();
      else if (!clock.playing && release) {
        release();
        release = null;
      }
    };
    follow();
    const unsubscribe = clock.subscribe(follow);
    return () => {
      unsubscribe();
      release?.();
    };
  }, [clock]);
}
