import { Link } from "react-router";
import type { ScenePrompt } from "../../../lib/elevenlabs";
import { useT } from "../../../lib/i18n";
import { Alert, CollapsibleSection } from "../../../lib/ui";
import { channelSettingsPath } from "../addresses";
import { combinePrompt } from "./combine-prompt";
import { PromptCopyBox } from "./PromptCopyBox";

export interface PromptGenerationPanelProps {
  prompts: ScenePrompt[];
  script: string;
  channelId: string;
}

export function PromptGenerationPanel({ prompts, script, channelId }: PromptGenerationPanelProps) {
  const t = useT();
  if (prompts.length === 0) {
    return (
      <Alert tone="info">
        {t("generation.empty")}{" "}
        <Link to={channelSettingsPath(channelId)} className="font-medium underline underline-offset-2">
          {t("generation.openSettings")}
        </Link>
      </Alert>
    );
  }
  return (
    <div className="flex flex-col gap-3">
      {prompts.map((prompt) => (
        <CollapsibleSection key={prompt.id} title={prompt.name}>
          <PromptCopyBox text={combinePrompt(prompt.prompt, script)} />
        </CollapsibleSection>
      ))}
    </div>
  );
}
