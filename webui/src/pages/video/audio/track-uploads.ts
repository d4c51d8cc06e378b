import { useRef, useState } from "react";
import { uploadWithProgress } from "../../../lib/upload";
import type { AudioRecord } from "../records";
import { checkAudioFile } from "./track-checks";

export interface UploadRow {
  key: number;
  name: string;
  // null until the first progress report: the file is still being checked.
  progress: number | null;
}

function uploadAudioTrack(apiUrl: string, file: File, duration: number | null, onProgress: (fraction: number) => void) {
  const form = new FormData();
  form.append("file", file);
  if (duration !== null) form.append("duration", String(duration));
  return uploadWithProgress<AudioRecord>(apiUrl, form, onProgress);
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

// Batches of files, each checked and sent one after another; a failed file leaves its message
// and the batch goes on. Batches may overlap: every row has its own key.
export function useTrackUploads(apiUrl: string, onUploaded: (track: AudioRecord) => void) {
  const [rows, setRows] = useState<UploadRow[]>([]);
  const [errors, setErrors] = useState<string[]>([]);
  const nextKey = useRef(0);

  const upload = async (files: readonly File[]) => {
    setErrors([]);
    for (const file of files) {
      const key = ++nextKey.current;
      setRows((current) => [...current, { key, name: file.name, progress: null }]);
      const setProgress = (progress: number) =>
        setRows((current) => current.map((row) => (row.key === key ? { ...row, progress } : row)));
      try {
        const duration = await checkAudioFile(file);
        onUploaded(await uploadAudioTrack(apiUrl, file, duration, setProgress));
      } catch (error) {
        setErrors((current) => [...current, messageOf(error)]);
      } finally {
        setRows((current) => current.filter((row) => row.key !== key));
      }
    }
  };

  return { rows, errors, setErrors, upload };
}
