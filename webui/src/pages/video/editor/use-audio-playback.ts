// The audio clips heard with the clock: one sound player per clip whose file is known, kept in
// step at every clock notification.
import { useEffect, useRef } from "react";
import type { PlaybackClock } from "../../../scene/clock";
import type { EditorClip, EditorFile, MediaClip } from "../../../scene/project";
import { SoundPlayer } from "./sound-player";

interface Player {
  sound: SoundPlayer;
  address: string;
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
      existing?.sound.detach();
      current.set(clip.id, { sound: new SoundPlayer(file.url), address: file.url, clip });
    }
    for (const [id, player] of current) {
      if (wanted.has(id)) continue;
      player.sound.detach();
      current.delete(id);
    }
    const sync = () => {
      for (const player of current.values()) player.sound.sync(player.clip, clock.time, clock.playing);
    };
    sync();
    return clock.subscribe(sync);
  }, [clock, clips, files]);

  useEffect(() => {
    const current = players.current;
    return () => {
      for (const player of current.values()) player.sound.detach();
      current.clear();
    };
  }, []);
}
