import { useEffect, useRef, useState } from "react";
import { useFileDrop } from "../../../lib/file-drop";
import { currentLocale, t, useT } from "../../../lib/i18n";
import {
  audioExtensions,
  audioFileLimit,
  audioFormatsText,
  formatDuration,
  formatSize,
  isMergedTrack,
  pickTranscriptionTrack,
  transcriptMaxLength,
} from "../../../lib/transcript";
import { uploadInChunks } from "../../../lib/upload";
import { Alert, Button, TextArea, cx, useConfirm } from "../../../lib/ui";
import type { AudioRecord } from "../records";
import { mergeAudioToWav, mergeFailureMessage } from "./merge-audio";
import { TrackPlayer } from "./TrackPlayer";
import { TrackSourceBadge } from "./TrackSourceBadge";
import { useTrackUploads, type UploadRow } from "./track-uploads";
import { useTranscription, type StepMessage, type TranscriptionJob } from "./transcription-job";

export interface AudioManagerProps {
  apiUrl: string;
  initialTracks: AudioRecord[];
  addedTrack: AudioRecord | null;
  onTranscribeAudioChange: (url: string | null) => void;
  onCountChange: (count: number) => void;
  transcript: string;
  onTranscriptChange: (text: string) => void;
  onTranscribed: (result: string) => void;
  transcriptError?: string;
  getScript: () => string;
}

// The joined track right after a join also knows its length and how many tracks it holds.
interface MergedTrack extends AudioRecord {
  count?: number;
}

type MergeProgress = { stage: "decode" | "save"; done: number; total: number };

const chooserAccept = [...audioExtensions, "audio/*"].join(",");
const percent = (fraction: number) => Math.round(fraction * 100);
const withoutTrack = (tracks: AudioRecord[], id: string) => tracks.filter((track) => track.id !== id);

function useTrackList(initialTracks: AudioRecord[], addedTrack: AudioRecord | null) {
  const [tracks, setTracks] = useState(() => initialTracks.filter((track) => !isMergedTrack(track)));
  const [merged, setMerged] = useState<MergedTrack | null>(() => initialTracks.find(isMergedTrack) ?? null);
  const [seenAdded, setSeenAdded] = useState(addedTrack);
  if (addedTrack !== seenAdded) {
    setSeenAdded(addedTrack);
    if (addedTrack && !tracks.some((track) => track.id === addedTrack.id)) setTracks([...tracks, addedTrack]);
  }
  return { tracks, setTracks, merged, setMerged };
}

export function AudioManager({
  apiUrl,
  initialTracks,
  addedTrack,
  onTranscribeAudioChange,
  onCountChange,
  transcript,
  onTranscriptChange,
  onTranscribed,
  transcriptError,
  getScript,
}: AudioManagerProps) {
  useT();
  const confirm = useConfirm();
  const { tracks, setTracks, merged, setMerged } = useTrackList(initialTracks, addedTrack);
  const uploads = useTrackUploads(apiUrl, (track) => setTracks((current) => [...current, track]));
  const [deleting, setDeleting] = useState<string | null>(null);
  const [mergeProgress, setMergeProgress] = useState<MergeProgress | null>(null);
  const [mergeMessage, setMergeMessage] = useState<StepMessage | null>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const drop = useFileDrop((files) => void uploads.upload(files));

  const transcriptionTrack = pickTranscriptionTrack(tracks, merged);
  const transcription = useTranscription({
    jobUrl: apiUrl + "/transcribe",
    track: transcriptionTrack,
    originalCount: tracks.length,
    transcript,
    getScript,
    onResult: (result) => {
      onTranscriptChange(result);
      onTranscribed(result);
    },
  });

  const transcriptionUrl = transcriptionTrack?.url ?? null;
  useEffect(() => {
    onCountChange(tracks.length);
  }, [tracks.length, onCountChange]);
  useEffect(() => {
    onTranscribeAudioChange(transcriptionUrl);
  }, [transcriptionUrl, onTranscribeAudioChange]);

  const uploading = uploads.rows.length > 0;
  const merging = mergeProgress !== null;

  const deleteTrack = async (track: AudioRecord) => {
    if (!(await confirm(t("common.confirmDelete", { name: track.name })))) return;
    setDeleting(track.id);
    try {
      const answer = await fetch(`${apiUrl}/${encodeURIComponent(track.id)}`, { method: "DELETE" });
      if (answer.ok || answer.status === 404) setTracks((current) => withoutTrack(current, track.id));
      else uploads.setErrors([t("audio.deleteFailed")]);
    } catch {
      uploads.setErrors([t("audio.deleteFailed")]);
    } finally {
      setDeleting(null);
    }
  };

  const merge = async () => {
    setMergeMessage(null);
    if (tracks.length < 2) {
      setMergeMessage(
        tracks.length === 0 ? { tone: "error", text: t("audio.mergeNone") } : { tone: "info", text: t("audio.mergeOne") },
      );
      return;
    }
    if (merged && !(await confirm(t("audio.mergeConfirmReplace", { name: merged.name })))) return;
    const sources = tracks;
    setMergeProgress({ stage: "decode", done: 0, total: sources.length });
    try {
      const { blob, duration } = await mergeAudioToWav(
        sources.map((track) => track.url),
        (done, total) => setMergeProgress({ stage: "decode", done, total }),
      );
      setMergeProgress({ stage: "save", done: 0, total: 100 });
      const stored = await uploadInChunks<AudioRecord>(
        apiUrl + "/merged",
        blob,
        (fraction) => setMergeProgress({ stage: "save", done: percent(fraction), total: 100 }),
        { sources: sources.map((track) => track.id) },
      );
      setMerged({ ...stored, duration, count: sources.length });
    } catch (error) {
      setMergeMessage({ tone: "error", text: mergeFailureMessage(error, t("common.appError")) });
    } finally {
      setMergeProgress(null);
    }
  };

  return (
    <div className="flex flex-col gap-5">
      <div
        {...drop.handlers}
        className={cx(
          "rounded-2xl border-2 border-dashed px-6 py-8 text-center transition-colors",
          drop.over
            ? "border-brand-500 bg-brand-50 dark:border-brand-400 dark:bg-brand-500/10"
            : "border-gray-300 bg-gray-50 dark:border-gray-700 dark:bg-white/[0.02]",
        )}
      >
        <p className="text-sm text-gray-700 dark:text-gray-300">
          {t("audio.dropHere")}{" "}
          <button
            type="button"
            onClick={() => chooser.current?.click()}
            className="font-medium text-brand-500 underline-offset-2 hover:underline dark:text-brand-400"
          >
            {t("audio.chooseFiles")}
          </button>
        </p>
        <p className="mt-2 text-xs text-gray-500 dark:text-gray-400">
          {t("audio.dropHint", { formats: audioFormatsText(), max: formatSize(audioFileLimit) })}
        </p>
        <input
          ref={chooser}
          type="file"
          multiple
          accept={chooserAccept}
          hidden
          onChange={(event) => {
            const files = Array.from(event.target.files ?? []);
            event.target.value = "";
            if (files.length) void uploads.upload(files);
          }}
        />
      </div>

      {uploads.errors.length > 0 && (
        <Alert tone="error">
          <ul className="flex flex-col gap-1">
            {uploads.errors.map((error, index) => (
              <li key={index} className="wrap-break-word">
                {error}
              </li>
            ))}
          </ul>
        </Alert>
      )}

      {uploads.rows.map((row) => (
        <UploadProgress key={row.key} row={row} />
      ))}

      <div className="flex flex-wrap items-center justify-end gap-3">
        {mergeProgress && (
          <span className="text-sm text-gray-500 dark:text-gray-400">
            {mergeProgress.stage === "decode"
              ? t("audio.mergeDecoding", { done: mergeProgress.done, total: mergeProgress.total })
              : t("audio.mergeSaving", { percent: mergeProgress.done })}
          </span>
        )}
        <Button
          type="button"
          variant="secondary"
          pending={merging}
          disabled={uploading || transcription.running || transcription.converting}
          onClick={() => void merge()}
        >
          {t(merging ? "audio.merging" : "audio.merge")}
        </Button>
        {transcription.conversion && (
          <span className="text-sm text-gray-500 dark:text-gray-400">{transcription.conversion}</span>
        )}
        <Button
          type="button"
          title={t("audio.transcribeTitle")}
          pending={transcription.running || transcription.converting}
          disabled={merging || uploading}
          onClick={() => void transcription.start()}
        >
          {t(transcription.running ? "audio.transcribing" : "audio.transcribe")}
        </Button>
      </div>

      {transcription.job && <JobBox job={transcription.job} onCancel={transcription.cancel} />}
      {transcription.message && <Alert tone={transcription.message.tone}>{transcription.message.text}</Alert>}
      {mergeMessage && <Alert tone={mergeMessage.tone}>{mergeMessage.text}</Alert>}

      {merged && <MergedBox track={merged} />}

      {tracks.length === 0 && !uploading ? (
        <p className="text-sm text-gray-500 dark:text-gray-400">{t("audio.none")}</p>
      ) : (
        <ul className="flex flex-col gap-3">
          {tracks.map((track) => (
            <li
              key={track.id}
              className="flex flex-col gap-3 rounded-xl border border-gray-200 p-4 sm:flex-row sm:items-center dark:border-gray-800"
            >
              <div className="flex min-w-0 flex-1 flex-col gap-1">
                <div className="flex min-w-0 items-center gap-2">
                  <TrackSourceBadge track={track} />
                  <span title={track.name} className="truncate text-sm font-medium text-gray-800 dark:text-white/90">
                    {track.name}
                  </span>
                </div>
                <span className="text-xs text-gray-500 dark:text-gray-400">
                  {formatDuration(track.duration)} · {formatSize(track.size)}
                </span>
              </div>
              <TrackPlayer key={track.url} url={track.url} label={track.name} />
              <Button
                type="button"
                variant="danger"
                pending={deleting === track.id}
                onClick={() => void deleteTrack(track)}
              >
                {t("common.delete")}
              </Button>
            </li>
          ))}
        </ul>
      )}

      <div className="border-t border-gray-200 pt-5 dark:border-gray-800">
        <TextArea
          label={t("audio.transcript")}
          name="transcript"
          value={transcript}
          onChange={(event) => onTranscriptChange(event.target.value)}
          maxLength={transcriptMaxLength}
          rows={24}
          error={transcriptError}
        />
      </div>
    </div>
  );
}

function ProgressBar({ fraction, label }: { fraction: number | null; label?: string }) {
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={fraction === null ? undefined : percent(fraction)}
      className="h-1.5 overflow-hidden rounded-full bg-gray-200 dark:bg-white/10"
    >
      <div
        className={cx("h-full rounded-full bg-brand-500", fraction === null && "w-1/3 animate-pulse")}
        style={fraction === null ? undefined : { width: `${percent(fraction)}%` }}
      />
    </div>
  );
}

function UploadProgress({ row }: { row: UploadRow }) {
  return (
    <div className="flex flex-col gap-2 rounded-xl border border-gray-200 px-4 py-3 dark:border-gray-800">
      <div className="flex items-center justify-between gap-3 text-sm">
        <span className="truncate text-gray-800 dark:text-white/90">{row.name}</span>
        <span className="shrink-0 text-gray-500 dark:text-gray-400">
          {row.progress === null ? t("common.checking") : `${percent(row.progress)}%`}
        </span>
      </div>
      {row.progress !== null && <ProgressBar fraction={row.progress} label={row.name} />}
    </div>
  );
}

function JobBox({ job, onCancel }: { job: TranscriptionJob; onCancel: () => void }) {
  const progress = typeof job.progress === "number" ? job.progress : null;
  return (
    <div className="flex flex-col gap-3 rounded-xl border border-brand-300 bg-brand-50 px-4 py-3 dark:border-brand-500/30 dark:bg-brand-500/10">
      <div className="flex flex-wrap items-center justify-between gap-3 text-sm text-gray-800 dark:text-white/90">
        <span className="min-w-0 wrap-break-word">
          {job.stage}
          {progress !== null && <span className="ml-2 text-gray-500 dark:text-gray-400">{percent(progress)}%</span>}
        </span>
        <Button type="button" variant="secondary" onClick={onCancel}>
          {t("common.cancel")}
        </Button>
      </div>
      <ProgressBar fraction={progress} label={job.stage} />
    </div>
  );
}

function MergedBox({ track }: { track: MergedTrack }) {
  const sources = track.mergedFrom ?? [];
  const known = typeof track.duration === "number" && Number.isFinite(track.duration);
  return (
    <div className="flex flex-col gap-3 rounded-xl border border-success-500/40 bg-success-50 p-4 dark:border-success-500/30 dark:bg-success-500/10">
      <div className="flex min-w-0 flex-wrap items-center gap-2">
        <TrackSourceBadge track={track} />
        <span className="truncate text-sm font-medium text-gray-800 dark:text-white/90">{track.name}.wav</span>
      </div>
      {sources.length > 0 && (
        <p className="text-xs wrap-break-word text-gray-600 dark:text-gray-400">
          {t("audio.mergedFrom", { list: sources.join(" + ") })}
        </p>
      )}
      <p className="text-xs text-gray-600 dark:text-gray-400">
        {track.count !== undefined && t("audio.mergedTracks", { count: new Intl.NumberFormat(currentLocale()).format(track.count) })}
        {known && `${formatDuration(track.duration)} · `}
        {t("audio.mergedSaved", { size: formatSize(track.size) })}
      </p>
      <TrackPlayer key={track.url} url={track.url} label={`${track.name}.wav`} />
    </div>
  );
}
