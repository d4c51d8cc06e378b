import { currentLocale, useT } from "../../../lib/i18n";
import { TextArea } from "../../../lib/ui";
import type { ScenesPrompt, VideoRecord } from "../records";

export const generationMaxLength = 1_000_000;

export interface GenerationStepProps {
  video: VideoRecord;
  prompts: ScenesPrompt[];
  script: string;
  channelId: string;
  error?: string;
}

export function GenerationStep({ video, error }: GenerationStepProps) {
  const t = useT();
  return (
    <div className="flex flex-col gap-5">
      <p className="text-sm text-gray-600 dark:text-gray-400">{t("generation.instructions")}</p>
      <TextArea
        key={"g-" + video.updatedAt}
        label={t("generation.resultLabel")}
        name="generationResult"
        defaultValue={video.generationResult}
        maxLength={generationMaxLength}
        rows={16}
        hint={t("common.upTo", { count: generationMaxLength.toLocaleString(currentLocale()) })}
        error={error}
      />
    </div>
  );
}
