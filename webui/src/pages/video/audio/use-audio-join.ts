import { useState } from "react";
import { t } from "../../../lib/i18n";
import { uploadInChunks } from "../../../lib/upload";
import { useConfirm } from "../../../lib/ui";
import type { AudioRecord } from "../records";
import { mergeAudioToWav, mergeFailureMessage } from "./merge-audio";
import { percent, type StepMessage } from "./transcription-job";

// The joined track right after a join also knows its length and how many tracks it holds.
export interface MergedTrack extends AudioRecord {
  count?: number;
}

export type MergeProgress = { stage: "decode" | "save"; done: number; total: number };

// Joins the tracks in their order into one WAV stored beside them; a join already stored is
// replaced only when the user agrees.
export function useAudioJoin(
  apiUrl: string,
  tracks: AudioRecord[],
  merged: MergedTrack | null,
  onJoined: (track: MergedTrack) => void,
) {
  const confirm = useConfirm();
  const [progress, setProgress] = useState<MergeProgress | null>(null);
  const [message, setMessage] = useState<StepMessage | null>(null);

  const merge = async () => {
    setMessage(null);
    if (tracks.length < 2) {
      setMessage(
        tracks.length === 0 ? { tone: "error", text: t("audio.mergeNone") } : { tone: "info", text: t("audio.mergeOne") },
      );
      return;
    }
    if (merged && !(await confirm(t("audio.mergeConfirmReplace", { name: merged.name })))) return;
    const sources = tracks;
    setProgress({ stage: "decode", done: 0, total: sources.length });
    try {
      const { blob, duration } = await mergeAudioToWav(
        sources.map((track) => track.url),
        (done, total) => setProgress({ stage: "decode", done, total }),
      );
      setProgress({ stage: "save", done: 0, total: 100 });
      const stored = await uploadInChunks<AudioRecord>(
        apiUrl + "/merged",
        blob,
        (fraction) => setProgress({ stage: "save", done: percent(fraction), total: 100 }),
        { sources: sources.map((track) => track.id) },
      );
      onJoined({ ...stored, duration, count: sources.length });
    } catch (error) {
      setMessage({ tone: "error", text: mergeFailureMessage(error, t("common.appError")) });
    } finally {
      setProgress(null);
    }
  };

  return { progress, merging: progress !== null, message, merge };
}
