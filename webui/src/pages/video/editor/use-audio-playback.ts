// The audio clips heard with the clock: one audio element per clip whose file is known, kept in
// step at every clock notification.
import { useEffect, useRef } from "react";
import { syncMediaElement, type PlaybackClock } from "../../../scene/clock";
import type { EditorClip, EditorFile, MediaClip } from "../../../scene/project";
import { attachMedia } from "./media-blobs";

interface Player {
  element: HTMLAudioElement;
  address: string;
  detach: () => void;
  clip: MediaClip;
}

export function useAudioPlayback(clock: PlaybackClock, clips: EditorClip[], files: ReadonlyMap<string, EditorFile>) {
  const players = useRef(new Map<string, Player>());

  useEffect(() => {
    const current = players.current;
    const wanted = new Set<string>();
    for (const clip of clips) {
      if (clip.kind !== "audio") continue;
      const file = files.get(clip.file);
      if (!file) continue;
      wanted.add(clip.id);
      const existing = current.get(clip.id);
      if (existing && existing.address === file.url) {
        existing.clip = clip;
        continue;
      }
      existing?.detach();
      const element = new Audio();
      element.preload = "auto";
      const player: Player = { element, address: file.url, clip, detach: () => {} };
      player.detach = attachMedia(element, file.url, () => syncMediaElement(element, player.clip, clock.time, clock.playing));
      current.set(clip.id, player);
    }
    for (const [id, player] of current) {
      if (wanted.has(id)) continue;
      player.detach();
      current.delete(id);
    }
    const sync = () => {
      for (const player of current.values()) syncMediaElement(player.element, player.clip, clock.time, clock.playing);
    };
    sync();
    return clock.subscribe(sync);
  }, [clock, clips, files]);

  useEffect(() => {
    const current = players.current;
    return () => {
      for (const player of current.values()) player.detach();
      current.clear();
    };
  }, []);
}
