import { useEffect, useRef, useState } from "react";
import { t, useT } from "../../../lib/i18n";
import { isMergedTrack, pickTranscriptionTrack, transcriptMaxLength } from "../../../lib/transcript";
import { Alert, Button, TextArea, useConfirm } from "../../../lib/ui";
import type { AudioRecord } from "../records";
import { AudioDropZone, JobBox, MergedBox, TrackRow, UploadProgress } from "./TrackBoxes";
import { useTrackUploads } from "./track-uploads";
import { useTranscription } from "./transcription-job";
import { useAudioJoin, type MergedTrack } from "./use-audio-join";

export interface AudioManagerProps {
  apiUrl: string;
  initialTracks: AudioRecord[];
  addedTrack: AudioRecord | null;
  onTranscribeAudioChange: (url: string | null) => void;
  onCountChange: (count: number) => void;
  // The transcript as the page holds it; the field starts from it.
  transcript: string;
  onTranscriptChange: (text: string) => void;
  onTranscribed: (result: string) => void;
  transcriptError?: string;
  getScript: () => string;
}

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
  const join = useAudioJoin(apiUrl, tracks, merged, setMerged);
  const [deleting, setDeleting] = useState<string | null>(null);
  // The field keeps what is typed in it, as a bare one does (the page hears it through the form's
  // input events); a transcription's result takes its place.
  const [field, setField] = useState({ key: 0, text: transcript });
  const fieldRef = useRef<HTMLTextAreaElement>(null);

  const transcriptionTrack = pickTranscriptionTrack(tracks, merged);
  const transcription = useTranscription({
    jobUrl: apiUrl + "/transcribe",
    track: transcriptionTrack,
    originalCount: tracks.length,
    getTranscript: () => fieldRef.current?.value ?? transcript,
    getScript,
    onResult: (result) => {
      setField((previous) => ({ key: previous.key + 1, text: result }));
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

  return (
    <div className="flex flex-col gap-5">
      <AudioDropZone onFiles={(files) => void uploads.upload(files)} />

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
        {join.progress && (
          <span className="text-sm text-gray-500 dark:text-gray-400">
            {join.progress.stage === "decode"
              ? t("audio.mergeDecoding", { done: join.progress.done, total: join.progress.total })
              : t("audio.mergeSaving", { percent: join.progress.done })}
          </span>
        )}
        <Button
          type="button"
          variant="secondary"
          pending={join.merging}
          disabled={uploading || transcription.running || transcription.converting}
          onClick={() => void join.merge()}
        >
          {t(join.merging ? "audio.merging" : "audio.merge")}
        </Button>
        {transcription.conversion && (
          <span className="text-sm text-gray-500 dark:text-gray-400">{transcription.conversion}</span>
        )}
        <Button
          type="button"
          title={t("audio.transcribeTitle")}
          pending={transcription.running || transcription.converting}
          disabled={join.merging || uploading}
          onClick={() => void transcription.start()}
        >
          {t(transcription.running ? "audio.transcribing" : "audio.transcribe")}
        </Button>
      </div>

      {transcription.job && <JobBox job={transcription.job} onCancel={transcription.cancel} />}
      {transcription.message && <Alert tone={transcription.message.tone}>{transcription.message.text}</Alert>}
      {join.message && <Alert tone={join.message.tone}>{join.message.text}</Alert>}

      {merged && <MergedBox track={merged} />}

      {tracks.length === 0 && !uploading ? (
        <p className="text-sm text-gray-500 dark:text-gray-400">{t("audio.none")}</p>
      ) : (
        <ul className="flex flex-col gap-3">
          {tracks.map((track) => (
            <TrackRow
              key={track.id}
              track={track}
              deleting={deleting === track.id}
              onDelete={() => void deleteTrack(track)}
            />
          ))}
        </ul>
      )}

      <div className="border-t border-gray-200 pt-5 dark:border-gray-800">
        <TextArea
          label={t("audio.transcript")}
          key={field.key}
          ref={fieldRef}
          name="transcript"
          defaultValue={field.text}
          maxLength={transcriptMaxLength}
          rows={24}
          error={transcriptError}
        />
      </div>
    </div>
  );
}
