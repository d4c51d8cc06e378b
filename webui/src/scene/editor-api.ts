// The editor's backend calls: its stored document and the video's file lists. Every failure is
// the editor's to show: none leads to the settings or not-found page.
import { ApiError, plainApi } from "../lib/api";
import { t } from "../lib/i18n";
import { probeDuration } from "../lib/duration-probe";
import type { AudioRecord, ImageRecord } from "./layout";
import { audioEditorFile, imageEditorFile } from "./layout";
import { videoFileKey, type EditorFile, type EditorProject } from "./project";

export interface VideoRecord {
  id: string;
  name: string;
  url: string;
  duration?: number | null;
}

export interface EditorLists {
  audio: AudioRecord[];
  videos: VideoRecord[];
  images: ImageRecord[];
}

export type LoadedFiles = { lists: EditorLists; error: null } | { lists: null; error: string };

const projectAddress = (apiUrl: string) => `${apiUrl}/editor/project`;

// The stored document as it is, or null when there is none or it cannot be read.
export async function loadProject(apiUrl: string): Promise<unknown> {
  try {
    const answer = await plainApi<{ project?: unknown } | null>(projectAddress(apiUrl));
    return answer?.project ?? null;
  } catch {
    return null;
  }
}

export async function saveProject(apiUrl: string, project: EditorProject): Promise<void> {
  try {
    await plainApi(projectAddress(apiUrl), {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(project),
    });
  } catch (error) {
    if (error instanceof ApiError && !error.fromAnswer) throw new Error(t("editor.saveFailed", { status: error.status }), { cause: error });
    throw error instanceof Error ? error : new Error(String(error));
  }
}

async function fetchList<T>(address: string): Promise<T[]> {
  try {
    const list = await plainApi<unknown>(address);
    return Array.isArray(list) ? (list as T[]) : [];
  } catch (error) {
    if (error instanceof ApiError) throw new Error(t("editor.loadFailed", { status: error.status }), { cause: error });
    throw error;
  }
}

const withDuration = async <T extends { url: string }>(record: T, kind: "audio" | "video") => ({
  ...record,
  duration: await probeDuration(record.url, kind),
});

// The three lists, with audio and video durations measured here (the backend gives none).
export async function loadFiles(apiUrl: string): Promise<LoadedFiles> {
  try {
    const [audio, videos, images] = await Promise.all([
      fetchList<AudioRecord>(`${apiUrl}/audio`),
      fetchList<VideoRecord>(`${apiUrl}/editor/videos`),
      fetchList<ImageRecord>(`${apiUrl}/images`),
    ]);
    const [measuredAudio, measuredVideos] = await Promise.all([
      Promise.all(audio.map((track) => withDuration(track, "audio"))),
      Promise.all(videos.map((video) => withDuration(video, "video"))),
    ]);
    return { lists: { audio: measuredAudio, videos: measuredVideos, images }, error: null };
  } catch (error) {
    return { lists: null, error: error instanceof Error ? error.message : String(error) };
  }
}

export function videoEditorFile(video: VideoRecord): EditorFile {
  const file: EditorFile = { key: videoFileKey(video.id), kind: "video", name: video.name, url: video.url };
  if (typeof video.duration === "number" && video.duration > 0) file.duration = video.duration;
  return file;
}

// The editor's one file list: the editor videos, then the audio, then the pictures.
export function editorFiles(
  videos: readonly VideoRecord[],
  audio: readonly AudioRecord[],
  images: readonly ImageRecord[],
): EditorFile[] {
  return [...videos.map(videoEditorFile), ...audio.map(audioEditorFile), ...images.map(imageEditorFile)];
}
