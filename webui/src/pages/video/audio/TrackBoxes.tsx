// The audio step's boxes: the drop area, a file on its way, the running job, the joined track
// and a stored track's row.
import { useRef } from "react";
import { useFileDrop } from "../../../lib/file-drop";
import { currentLocale, t } from "../../../lib/i18n";
import { audioExtensions, audioFileLimit, audioFormatsText, formatDuration, formatSize } from "../../../lib/transcript";
import { Button, cx } from "../../../lib/ui";
import type { AudioRecord } from "../records";
import { TrackPlayer } from "./TrackPlayer";
import { TrackSourceBadge } from "./TrackSourceBadge";
import type { UploadRow } from "./track-uploads";
import { percent, type TranscriptionJob } from "./transcription-job";
import type { MergedTrack } from "./use-audio-join";

const chooserAccept = [...audioExtensions, "audio/*"].join(",");

export function AudioDropZone({ onFiles }: { onFiles: (files: File[]) => void }) {
  const chooser = useRef<HTMLInputElement>(null);
  const drop = useFileDrop(onFiles);
  return (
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
          if (files.length) onFiles(files);
        }}
      />
    </div>
  );
}

export function TrackRow({ track, deleting, onDelete }: { track: AudioRecord; deleting: boolean; onDelete: () => void }) {
  return (
    <li className="flex flex-col gap-3 rounded-xl border border-gray-200 p-4 sm:flex-row sm:items-center dark:border-gray-800">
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
      <Button type="button" variant="danger" pending={deleting} onClick={onDelete}>
        {t("common.delete")}
      </Button>
    </li>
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

export function UploadProgress({ row }: { row: UploadRow }) {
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

export function JobBox({ job, onCancel }: { job: TranscriptionJob; onCancel: () => void }) {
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

export function MergedBox({ track }: { track: MergedTrack }) {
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
