import { useCallback, useSyncExternalStore } from "react";
import type { PlaybackClock } from "../../../scene/clock";

// Only the components that show time follow the clock, so playing redraws nothing else.
export function useClockTime(clock: PlaybackClock): number {
  const subscribe = useCallback((listener: () => void) => clock.subscribe(listener), [clock]);
  return useSyncExternalStore(subscribe, () => clock.time);
}

export function useClockPlaying(clock: PlaybackClock): boolean {
  const subscribe = useCallback((listener: () => void) => clock.subscribe(listener), [clock]);
  return useSyncExternalStore(subscribe, () => clock.playing);
}
