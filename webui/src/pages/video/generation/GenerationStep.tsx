import { memo } from "react";
import type { ScenePrompt } from "../../../lib/elevenlabs";
import { currentLocale, useT } from "../../../lib/i18n";
import { generationResultMaxLength, type Video } from "../../../lib/save-video";
import { TextArea } from "../../../lib/ui";
import { PromptGenerationPanel } from "./PromptGenerationPanel";

export interface GenerationStepProps {
  video: Video;
  prompts: ScenePrompt[];
  script: string;
  channelId: string;
  error?: string;
}

function GenerationStepView({ video, prompts, script, channelId, error }: GenerationStepProps) {
  const t = useT();
  return (
    <div className="flex flex-col gap-5">
      <PromptGenerationPanel prompts={prompts} script={script} channelId={channelId} />
      <p className="text-sm text-gray-600 dark:text-gray-400">{t("generation.instructions")}</p>
      <TextArea
        key={"g-" + video.updatedAt}
        label={t("generation.resultLabel")}
        name="generationResult"
        defaultValue={video.generationResult}
        maxLength={generationResultMaxLength}
        rows={16}
        hint={t("common.upTo", { count: generationResultMaxLength.toLocaleString(currentLocale()) })}
        error={error}
      />
    </div>
  );
}

// Drawn again only when what it shows changes, not when another step's text does.
export const GenerationStep = memo(GenerationStepView);
