import { useCallback, useLayoutEffect, useRef, useState, type FormEvent } from "react";
import { Link, useLocation, useNavigation } from "react-router";
import { formatDateTime } from "../../lib/channels";
import { useT } from "../../lib/i18n";
import { useFormSubmit } from "../../lib/submitted-form";
import { Alert, Button, ignoreEnterInFields, secondaryLinkClass, useConfirm } from "../../lib/ui";
import { videoApiUrl, videoListPath } from "./addresses";
import { useLeaveGuard, type PageWork } from "./leave-guard";
import {
  formChanged,
  useAudioState,
  useEditorWork,
  useImageList,
  useLiveTexts,
  useSaveAnswer,
  useStepSelection,
} from "./page-state";
import type { EditLoaderData } from "./records";
import { editorDone, scenesDone, useRemoteDone } from "./remote-done";
import { StepPanels } from "./StepPanels";
import { StepTabs } from "./StepTabs";
import { activeStep, isStepId, stepOfField, type DoneFlags, type StepId } from "./steps";
import { saveResetsPrompts, transcriptChanged } from "./transcript-change";
import { useTypedFields, type TypedTexts } from "./typed-fields";

export function VideoPage({ data }: { data: EditLoaderData }) {
  const t = useT();
  const { channel, video } = data;
  const apiUrl = videoApiUrl(channel.id, video.id);

  const formRef = useRef<HTMLFormElement>(null);
  const confirm = useConfirm();
  const submit = useFormSubmit();
  const location = useLocation();
  const navigation = useNavigation();
  const answer = useSaveAnswer();
  const { requested, selectStep } = useStepSelection(answer.result);

  const [live, setLive] = useLiveTexts(video);
  const audio = useAudioState(data, apiUrl + "/scenes");
  const imageList = useImageList(data.images);
  const typing = useTypedFields(({ transcript, ...texts }: TypedTexts) => {
    if (transcript !== undefined) audio.setTranscript(transcript);
    if (Object.keys(texts).length > 0) setLive((previous) => ({ ...previous, ...texts }));
  });

  const { filled } = typing;
  // The scenes and editor flags lock nothing, so the active step does not wait for them.
  const lockFlags: DoneFlags = {
    title: filled.title ?? live.title.trim() !== "",
    script: filled.script ?? live.script.trim() !== "",
    audio: audio.originalCount > 0 && (filled.transcript ?? audio.transcript.trim() !== ""),
    generation: filled.generationResult ?? live.generationResult.trim() !== "",
    images: imageList.images.length > 0,
    scenes: false,
    editor: false,
  };
  const active = activeStep(requested, lockFlags);
  const editor = useEditorWork(active === "editor");
  const scenesFlag = useRemoteDone(apiUrl + "/scenes", scenesDone, `${active}|${video.updatedAt}|${imageList.version}`);
  const editorFlag = useRemoteDone(apiUrl + "/editor/videos", editorDone, `${active}|${editor.renderCount}`);
  const done: DoneFlags = { ...lockFlags, scenes: scenesFlag, editor: editorFlag };
  const [titleFocused] = useState(() => active === "title");

  // Asked only when the user leaves, so it reads the latest state.
  const work = useRef<PageWork>({ hasUnsavedChanges: () => false, runningRender: () => editor.runningRender.current });
  // Kept in the commit, as the unsaved mark is: a close question may come before later effects.
  useLayoutEffect(() => {
    work.current.hasUnsavedChanges = () =>
      editor.unsaved.current ||
      typing.latest("title", live.title) !== video.title ||
      typing.latest("script", live.script) !== video.script ||
      typing.latest("generationResult", live.generationResult) !== video.generationResult ||
      transcriptChanged(audio.savedTranscript, typing.latest("transcript", audio.transcript)) ||
      (formRef.current !== null && formChanged(formRef.current, video));
  });
  useLeaveGuard(work);

  const getScript = useCallback(() => {
    const field = formRef.current?.elements.namedItem("script");
    return field instanceof HTMLTextAreaElement ? field.value : "";
  }, []);

  // The steps a change of step shows or unlocks read the texts as typed.
  const showStep = (step: StepId) => {
    typing.flush();
    selectStep(step);
  };

  // A field the browser refuses is shown on its step.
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
    // The scene list goes with the form, so it is brought up to the transcript as typed.
    const resets = saveResetsPrompts(audio.savedTranscript, typing.latest("transcript", audio.transcript));
    typing.flush();
    if (resets && !(await confirm(t("audio.rebuildScenesConfirm")))) return;
    answer.clear();
    await submit(form, { action: location.pathname + location.search, preventScrollReset: true });
  };

  const submitting = navigation.state === "submitting";
  const failure = answer.result && "error" in answer.result ? answer.result : null;
  const fieldError = (name: string) => (failure?.field === name ? failure.error : undefined);
  const generalError = failure && !stepOfField(failure.field) ? failure.error : null;

  return (
    <div className="flex flex-col gap-6">
      <VideoHeading data={data} />
      <form
        ref={formRef}
        method="post"
        encType="multipart/form-data"
        onSubmit={onSubmit}
        onInput={typing.onInput}
        onKeyDown={ignoreEnterInFields}
        onInvalidCapture={onInvalid}
        className="flex flex-col gap-6"
      >
        <input type="hidden" name="scenes" value={audio.scenesField} />
        <StepTabs
          active={active}
          done={done}
          audioCount={audio.originalCount}
          imageCount={imageList.images.length}
          onSelect={showStep}
        />
        {answer.result && "saved" in answer.result && !submitting && <Alert tone="success">{t("video.saved")}</Alert>}
        {generalError && <Alert tone="error">{generalError}</Alert>}
        <StepPanels
          data={data}
          active={active}
          script={live.script}
          audio={audio}
          imageList={imageList}
          editor={editor}
          fieldError={fieldError}
          titleFocused={titleFocused}
          getScript={getScript}
        />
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

function VideoHeading({ data: { channel, video } }: { data: EditLoaderData }) {
  const t = useT();
  return (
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
  );
}
