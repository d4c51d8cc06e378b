import { useCallback, useEffect, useMemo, useRef, useState, type FormEvent, type KeyboardEvent, type ReactNode } from "react";
import { Link, useLocation, useNavigation, useSearchParams } from "react-router";
import { api } from "../../lib/api";
import { formatDateTime } from "../../lib/channels";
import { useT } from "../../lib/i18n";
import { useFormSubmit } from "../../lib/submitted-form";
import { buildScenes, isMergedTrack, pickTranscriptionTrack } from "../../lib/transcript";
import { Alert, Button, secondaryLinkClass, useConfirm } from "../../lib/ui";
import type { RunningRender } from "../../render-video/RenderPanel";
import { videoApiUrl, videoListPath } from "./addresses";
import { useAudioDuration } from "./audio-duration";
import { AudioManager } from "./audio/AudioManager";
import { EditorStep } from "./editor/EditorStep";
import { VoiceoverPanel } from "./audio/VoiceoverPanel";
import { GenerationStep } from "./generation/GenerationStep";
import { ImageGallery } from "./images/ImageGallery";
import { useLeaveGuard, type PageWork } from "./leave-guard";
import { formChanged, useImageList, useLiveTexts, useSaveAnswer, useSavedTranscript } from "./page-state";
import type { AudioRecord, EditLoaderData } from "./records";
import { editorDone, scenesDone, useRemoteDone } from "./remote-done";
import { ScenesPanel } from "./scenes/ScenesPanel";
import { ScriptStep } from "./ScriptStep";
import { StepTabs } from "./StepTabs";
import { activeStep, isStepId, requestedStep, stepIds, stepOfField, type DoneFlags, type StepId } from "./steps";
import { TitleStep } from "./title/TitleStep";
import { saveResetsPrompts, transcriptChanged } from "./transcript-change";

export function VideoPage({ data }: { data: EditLoaderData }) {
  const t = useT();
  const { channel, video, channelSettings, elevenLabsKeys } = data;
  const apiUrl = videoApiUrl(channel.id, video.id);
  const audioApiUrl = apiUrl + "/audio";
  const imagesApiUrl = apiUrl + "/images";

  const formRef = useRef<HTMLFormElement>(null);
  const confirm = useConfirm();
  const submit = useFormSubmit();
  const location = useLocation();
  const navigation = useNavigation();
  const answer = useSaveAnswer();
  const [searchParams, setSearchParams] = useSearchParams();

  const [live, setLive] = useLiveTexts(video);
  const [transcript, setTranscript] = useState(video.transcript);
  const [savedTranscript, setSavedTranscript] = useSavedTranscript(video);

  const [originalCount, setOriginalCount] = useState(() => data.audio.filter((track) => !isMergedTrack(track)).length);
  const [addedTrack, setAddedTrack] = useState<AudioRecord | null>(null);
  const [transcribeUrl, setTranscribeUrl] = useState<string | null>(() => {
    const originals = data.audio.filter((track) => !isMergedTrack(track));
    const merged = data.audio.find(isMergedTrack);
    return pickTranscriptionTrack(originals, merged)?.url ?? null;
  });
  const duration = useAudioDuration(transcribeUrl);
  const scenesField = useMemo(() => JSON.stringify(buildScenes(transcript, duration)), [transcript, duration]);

  const imageList = useImageList(data.images);

  const requested = requestedStep(searchParams.get("tab"));
  // The scenes and editor flags lock nothing, so the active step does not wait for them.
  const lockFlags: DoneFlags = {
    title: live.title.trim() !== "",
    script: live.script.trim() !== "",
    audio: originalCount > 0 && transcript.trim() !== "",
    generation: live.generationResult.trim() !== "",
    images: imageList.images.length > 0,
    scenes: false,
    editor: false,
  };
  const active = activeStep(requested, lockFlags);
  const scenesFlag = useRemoteDone(apiUrl + "/scenes", scenesDone, `${active}|${video.updatedAt}|${imageList.version}`);
  const [renderCount, setRenderCount] = useState(0);
  const editorFlag = useRemoteDone(apiUrl + "/editor/videos", editorDone, `${active}|${renderCount}`);
  const [editorMounted, setEditorMounted] = useState(false);
  if (active === "editor" && !editorMounted) setEditorMounted(true);
  const editorUnsaved = useRef(false);
  const onEditorUnsavedChange = useCallback((unsaved: boolean) => {
    editorUnsaved.current = unsaved;
  }, []);
  const onRendered = useCallback(() => setRenderCount((count) => count + 1), []);
  const runningRender = useRef<RunningRender | null>(null);
  const onRenderChange = useCallback((render: RunningRender | null) => {
    runningRender.current = render;
  }, []);
  const done: DoneFlags = { ...lockFlags, scenes: scenesFlag, editor: editorFlag };
  const [titleFocused] = useState(() => active === "title");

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

  // A refused field is shown on its step, once for each new answer.
  const handledAnswer = useRef(answer.result);
  useEffect(() => {
    if (answer.result === handledAnswer.current) return;
    handledAnswer.current = answer.result;
    const step = answer.result && "error" in answer.result ? stepOfField(answer.result.field) : null;
    if (step) selectStep(step);
  }, [answer.result, selectStep]);

  // Asked only when the user leaves, so it reads the latest state.
  const work = useRef<PageWork>({ hasUnsavedChanges: () => false, runningRender: () => runningRender.current });
  useEffect(() => {
    work.current.hasUnsavedChanges = () =>
      editorUnsaved.current ||
      live.title !== video.title ||
      live.script !== video.script ||
      live.generationResult !== video.generationResult ||
      transcriptChanged(savedTranscript, transcript) ||
      (formRef.current !== null && formChanged(formRef.current, video));
  });
  useLeaveGuard(work);

  const getScript = useCallback(() => {
    const field = formRef.current?.elements.namedItem("script");
    return field instanceof HTMLTextAreaElement ? field.value : "";
  }, []);

  const onTranscribed = useCallback(
    (result: string) => {
      setSavedTranscript(result);
      api(apiUrl + "/scenes", {
        method: "PUT",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ scenes: buildScenes(result, duration) }),
      }).catch(() => {});
    },
    [apiUrl, duration, setSavedTranscript],
  );

  const onInput = (event: FormEvent<HTMLFormElement>) => {
    const field = event.target as HTMLInputElement | HTMLTextAreaElement;
    if (field.name === "title" || field.name === "script" || field.name === "generationResult") {
      const { name, value } = field;
      setLive((previous) => ({ ...previous, [name]: value }));
    }
  };

  // The steps share one form: Enter in a one-line field must not send it.
  const onKeyDown = (event: KeyboardEvent<HTMLFormElement>) => {
    if (event.key === "Enter" && event.target instanceof HTMLInputElement) event.preventDefault();
  };

  const onInvalid = (event: FormEvent<HTMLFormElement>) => {
    const first = Array.from(event.currentTarget.elements).find(
      (element) => "validity" in element && !(element as HTMLInputElement).validity.valid,
    );
    if (first !== event.target) return;
    const step = (first as HTMLElement).closest("[data-tab]")?.getAttribute("data-tab");
    if (isStepId(step) && step !== active) selectStep(step);
  };

  const onSubmit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const form = event.currentTarget;
    if (saveResetsPrompts(savedTranscript, transcript) && !(await confirm(t("audio.rebuildScenesConfirm")))) return;
    answer.clear();
    await submit(form, { action: location.pathname + location.search, preventScrollReset: true });
  };

  const submitting = navigation.state === "submitting";
  const failure = answer.result && "error" in answer.result ? answer.result : null;
  const fieldError = (name: string) => (failure?.field === name ? failure.error : undefined);
  const generalError = failure && !stepOfField(failure.field) ? failure.error : null;

  const panels: Record<StepId, ReactNode> = {
    title: (
      <TitleStep
        video={video}
        fieldError={fieldError}
        autoFocus={titleFocused}
      />
    ),
    script: <ScriptStep video={video} error={fieldError("script")} />,
    audio: (
      <div className="flex flex-col gap-6">
        <VoiceoverPanel
          channelId={channel.id}
          settings={channelSettings.elevenLabs}
          keys={elevenLabsKeys}
          audioApiUrl={audioApiUrl}
          getScript={getScript}
          onVoiced={setAddedTrack}
        />
        <AudioManager
          apiUrl={audioApiUrl}
          initialTracks={data.audio}
          addedTrack={addedTrack}
          onTranscribeAudioChange={setTranscribeUrl}
          onCountChange={setOriginalCount}
          transcript={transcript}
          onTranscriptChange={setTranscript}
          onTranscribed={onTranscribed}
          transcriptError={fieldError("transcript")}
          getScript={getScript}
        />
      </div>
    ),
    generation: (
      <GenerationStep
        video={video}
        prompts={channelSettings.scenesGenerationPrompts}
        script={live.script}
        channelId={channel.id}
        error={fieldError("generationResult")}
      />
    ),
    images: (
      <ImageGallery
        key={imageList.galleryKey}
        apiUrl={imagesApiUrl}
        initialImages={imageList.images}
        onImagesChange={imageList.fromGallery}
      />
    ),
    scenes: (
      <ScenesPanel
        videoApiUrl={apiUrl}
        imagesApiUrl={imagesApiUrl}
        active={active === "scenes"}
        reloadKey={`${video.updatedAt}|${imageList.images.length}`}
        onImagesChange={imageList.replace}
      />
    ),
    editor: (
      <EditorStep
        mounted={editorMounted}
        apiUrl={apiUrl}
        transcript={transcript}
        images={imageList.images}
        onImagesChange={imageList.replace}
        active={active === "editor"}
        onRendered={onRendered}
        onRenderChange={onRenderChange}
        onUnsavedChange={onEditorUnsavedChange}
      />
    ),
  };

  return (
    <div className="flex flex-col gap-6">
      <div>
        <Link
          to={videoListPath(channel.id)}
          className="text-sm font-medium text-brand-500 hover:text-brand-600 dark:text-brand-400"
        >
          {t("video.backToVideos", { channel: channel.name })}
        </Link>
        <h1 className="mt-3 text-xl font-semibold wrap-break-word text-gray-800 dark:text-white/90">
          {t("video.editTitle", { title: video.title })}
        </h1>
        <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">
          {t("common.added", { date: formatDateTime(video.createdAt) })}
        </p>
      </div>
      <form
        ref={formRef}
        method="post"
        encType="multipart/form-data"
        onSubmit={onSubmit}
        onInput={onInput}
        onKeyDown={onKeyDown}
        onInvalidCapture={onInvalid}
        className="flex flex-col gap-6"
      >
        <input type="hidden" name="scenes" value={scenesField} />
        <StepTabs
          active={active}
          done={done}
          audioCount={originalCount}
          imageCount={imageList.images.length}
          onSelect={selectStep}
        />
        {answer.result && "saved" in answer.result && !submitting && <Alert tone="success">{t("video.saved")}</Alert>}
        {generalError && <Alert tone="error">{generalError}</Alert>}
        {stepIds.map((step) => (
          <div
            key={step}
            role="tabpanel"
            id={`panel-${step}`}
            aria-labelledby={`tab-${step}`}
            data-tab={step}
            hidden={step !== active}
          >
            {panels[step]}
          </div>
        ))}
        <div className="flex flex-wrap justify-end gap-3 border-t border-gray-200 pt-5 dark:border-gray-800">
          <Link to={videoListPath(channel.id)} className={secondaryLinkClass}>
            {t("common.cancel")}
          </Link>
          <Button type="submit" pending={submitting}>
            {t("common.saveChanges")}
          </Button>
        </div>
      </form>
    </div>
  );
}
