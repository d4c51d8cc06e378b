// The video page's own state: what follows the stored video, and what the user changed.
import { useCallback, useEffect, useRef, useState } from "react";
import { useActionData, useSearchParams } from "react-router";
import { api, type ActionError } from "../../lib/api";
import type { Video } from "../../lib/save-video";
import { buildScenes, isMergedTrack, pickTranscriptionTrack } from "../../lib/transcript";
import type { RunningRender } from "../../render-video/RenderPanel";
import { useAudioDuration } from "./audio-duration";
import { sameImageList } from "./image-list";
import type { AudioRecord, EditLoaderData, ImageRecord } from "./records";
import { requestedStep, stepOfField, type StepId } from "./steps";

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

export type ImageList = ReturnType<typeof useImageList>;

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

// The audio step's side of the page: the transcript typed and stored, the tracks the other
// steps count on, and the scene list the save sends, timed by the transcription track's length.
export function useAudioState(data: EditLoaderData, scenesUrl: string) {
  const [transcript, setTranscript] = useState(data.video.transcript);
  const [savedTranscript, setSavedTranscript] = useSavedTranscript(data.video);
  const [originalCount, setOriginalCount] = useState(() => data.audio.filter((track) => !isMergedTrack(track)).length);
  const [addedTrack, setAddedTrack] = useState<AudioRecord | null>(null);
  const [transcribeUrl, setTranscribeUrl] = useState<string | null>(() => {
    const originals = data.audio.filter((track) => !isMergedTrack(track));
    const merged = data.audio.find(isMergedTrack);
    return pickTranscriptionTrack(originals, merged)?.url ?? null;
  });
  const duration = useAudioDuration(transcribeUrl);
  // Worked out when the form is sent: parsing a long transcript at every keystroke would slow
  // the typing.
  const latest = useRef({ transcript, duration });
  useEffect(() => {
    latest.current = { transcript, duration };
  });
  const scenesField = useCallback(() => JSON.stringify(buildScenes(latest.current.transcript, latest.current.duration)), []);

  // A finished transcription has stored the transcript; its scenes are stored beside it.
  const onTranscribed = useCallback(
    (result: string) => {
      setSavedTranscript(result);
      api(scenesUrl, {
        method: "PUT",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ scenes: buildScenes(result, duration) }),
      }).catch(() => {});
    },
    [scenesUrl, duration, setSavedTranscript],
  );

  return {
    transcript,
    setTranscript,
    savedTranscript,
    originalCount,
    setOriginalCount,
    addedTrack,
    setAddedTrack,
    setTranscribeUrl,
    scenesField,
    onTranscribed,
  };
}

export type AudioState = ReturnType<typeof useAudioState>;

// The editor step: mounted the first time it is shown, and what it holds that leaving would lose.
export function useEditorWork(shown: boolean) {
  const [mounted, setMounted] = useState(false);
  if (shown && !mounted) setMounted(true);
  const [renderCount, setRenderCount] = useState(0);
  const unsaved = useRef(false);
  const runningRender = useRef<RunningRender | null>(null);
  const onUnsavedChange = useCallback((next: boolean) => {
    unsaved.current = next;
  }, []);
  const onRendered = useCallback(() => setRenderCount((count) => count + 1), []);
  const onRenderChange = useCallback((render: RunningRender | null) => {
    runningRender.current = render;
  }, []);
  return { mounted, renderCount, unsaved, runningRender, onUnsavedChange, onRendered, onRenderChange };
}

export type EditorWork = ReturnType<typeof useEditorWork>;

// The step asked for in the address, and a way to show another one; a refused field is shown
// on its step, once for each new answer.
export function useStepSelection(answer: SaveResult | undefined) {
  const [searchParams, setSearchParams] = useSearchParams();
  const selectStep = useCallback(
    (step: StepId) => {
      setSearchParams(
        (previous) => {
          const next = new URLSearchParams(previous);
          if (step === "title") next.delete("tab");
          else next.set("tab", step);
          return next;
        },
        { replace: true, preventScrollReset: true },
      );
    },
    [setSearchParams],
  );

  const handledAnswer = useRef(answer);
  useEffect(() => {
    if (answer === handledAnswer.current) return;
    handledAnswer.current = answer;
    const step = answer && "error" in answer ? stepOfField(answer.field) : null;
    if (step) selectStep(step);
  }, [answer, selectStep]);

  return { requested: requestedStep(searchParams.get("tab")), selectStep };
}
