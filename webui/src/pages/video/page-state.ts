// The video page's own state: what follows the stored video, and what the user changed.
import { useCallback, useState } from "react";
import { useActionData } from "react-router";
import type { ActionError } from "../../lib/api";
import type { Video } from "../../lib/save-video";
import { sameImageList } from "./image-list";
import type { ImageRecord } from "./records";

// What the page's save action answers.
export type SaveResult = { saved: true } | ActionError;

interface LiveTexts {
  source: Video;
  title: string;
  script: string;
  generationResult: string;
}

const liveTextsOf = (video: Video): LiveTexts => ({
  source: video,
  title: video.title,
  script: video.script,
  generationResult: video.generationResult,
});

// The typed texts follow the stored ones whenever a save (or a reload) changes them.
export function useLiveTexts(video: Video) {
  const [live, setLive] = useState(() => liveTextsOf(video));
  const stale =
    live.source !== video &&
    (live.source.title !== video.title ||
      live.source.script !== video.script ||
      live.source.generationResult !== video.generationResult ||
      live.source.updatedAt !== video.updatedAt);
  if (stale) setLive(liveTextsOf(video));
  return [stale ? liveTextsOf(video) : live, setLive] as const;
}

interface ImageListState {
  list: ImageRecord[];
  loaded: ImageRecord[];
  // Remounts the gallery when another step replaced the list under it.
  galleryKey: number;
  // Counts every change of the list, so the scenes check asks again.
  version: number;
}

export function useImageList(loaded: ImageRecord[]) {
  const [state, setState] = useState<ImageListState>({ list: loaded, loaded, galleryKey: 0, version: 0 });
  if (state.loaded !== loaded) {
    setState((previous) =>
      sameImageList(previous.list, loaded)
        ? { ...previous, loaded }
        : { list: loaded, loaded, galleryKey: previous.galleryKey + 1, version: previous.version + 1 },
    );
  }
  const replace = useCallback((next: ImageRecord[]) => {
    setState((previous) =>
      sameImageList(previous.list, next)
        ? previous
        : { ...previous, list: next, galleryKey: previous.galleryKey + 1, version: previous.version + 1 },
    );
  }, []);
  const fromGallery = useCallback((next: ImageRecord[]) => {
    setState((previous) =>
      sameImageList(previous.list, next) ? previous : { ...previous, list: next, version: previous.version + 1 },
    );
  }, []);
  return { images: state.list, galleryKey: state.galleryKey, version: state.version, replace, fromGallery };
}

// Follows the stored transcript; a finished transcription has stored its result already.
export function useSavedTranscript(video: Video) {
  const [saved, setSaved] = useState({ source: video, text: video.transcript });
  const stale =
    saved.source !== video &&
    (saved.source.transcript !== video.transcript || saved.source.updatedAt !== video.updatedAt);
  if (stale) setSaved({ source: video, text: video.transcript });
  const text = stale ? video.transcript : saved.text;
  const set = useCallback((next: string) => setSaved((previous) => ({ ...previous, text: next })), []);
  return [text, set] as const;
}

// The last save's answer. The router forgets it at the next navigation, and a change of step
// is one, so the page keeps it until the next save.
export function useSaveAnswer() {
  const actionData = useActionData() as SaveResult | undefined;
  const [state, setState] = useState({ seen: actionData, result: actionData });
  if (state.seen !== actionData) {
    setState({ seen: actionData, result: actionData ?? state.result });
  }
  const clear = useCallback(() => setState((previous) => ({ ...previous, result: undefined })), []);
  return { result: state.seen !== actionData ? (actionData ?? state.result) : state.result, clear };
}

// The picture chosen or removed, or the uploaded box changed: a save rebuilds these fields
// from the stored video, so the form itself tells whether they differ.
export function formChanged(form: HTMLFormElement, video: Video): boolean {
  const { elements } = form;
  const thumbnail = elements.namedItem("thumbnail");
  const uploaded = elements.namedItem("uploaded");
  return (
    (thumbnail instanceof HTMLInputElement && (thumbnail.files?.length ?? 0) > 0) ||
    elements.namedItem("removeThumbnail") !== null ||
    (uploaded instanceof HTMLInputElement && uploaded.value !== (video.uploaded ? "1" : "0"))
  );
}
