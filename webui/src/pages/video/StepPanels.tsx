import type { ReactNode } from "react";
import { useSettled } from "../../lib/settled";
import { videoApiUrl } from "./addresses";
import { AudioStep } from "./audio/AudioStep";
import { EditorStep } from "./editor/EditorStep";
import { GenerationStep } from "./generation/GenerationStep";
import { ImageGallery } from "./images/ImageGallery";
import type { AudioState, EditorWork, ImageList } from "./page-state";
import type { EditLoaderData } from "./records";
import { ScenesPanel } from "./scenes/ScenesPanel";
import { ScriptStep } from "./ScriptStep";
import { stepIds, type StepId } from "./steps";
import { TitleStep } from "./title/TitleStep";

export interface StepPanelsProps {
  data: EditLoaderData;
  active: StepId;
  // The script as typed, which the prompt's step fills in.
  script: string;
  audio: AudioState;
  imageList: ImageList;
  editor: EditorWork;
  fieldError: (name: string) => string | undefined;
  titleFocused: boolean;
  getScript: () => string;
}

// Every step stays mounted in its panel, the inactive ones hidden, so what they hold survives a
// change of step and goes with the page's one form.
export function StepPanels({
  data,
  active,
  script,
  audio,
  imageList,
  editor,
  fieldError,
  titleFocused,
  getScript,
}: StepPanelsProps) {
  const { channel, video, channelSettings } = data;
  const apiUrl = videoApiUrl(channel.id, video.id);
  const imagesApiUrl = apiUrl + "/images";
  // A hidden step follows the texts typed in another one once the typing pauses.
  const settledScript = useSettled(script);
  const settledTranscript = useSettled(audio.transcript);

  const panels: Record<StepId, ReactNode> = {
    title: <TitleStep video={video} fieldError={fieldError} autoFocus={titleFocused} />,
    script: <ScriptStep video={video} error={fieldError("script")} />,
    audio: (
      <AudioStep
        data={data}
        audioApiUrl={apiUrl + "/audio"}
        audio={audio}
        getScript={getScript}
        transcriptError={fieldError("transcript")}
      />
    ),
    generation: (
      <GenerationStep
        video={video}
        prompts={channelSettings.scenesGenerationPrompts}
        script={active === "generation" ? script : settledScript}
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
        mounted={editor.mounted}
        apiUrl={apiUrl}
        transcript={active === "editor" ? audio.transcript : settledTranscript}
        images={imageList.images}
        onImagesChange={imageList.replace}
        active={active === "editor"}
        onRendered={editor.onRendered}
        onRenderChange={editor.onRenderChange}
        onUnsavedChange={editor.onUnsavedChange}
      />
    ),
  };

  return stepIds.map((step) => (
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
  ));
}
