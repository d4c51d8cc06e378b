import { currentLocale, useT } from "../../lib/i18n";
import { TextArea } from "../../lib/ui";
import type { VideoRecord } from "./records";

export const scriptMaxLength = 50_000;

export function ScriptStep({ video, error }: { video: VideoRecord; error?: string }) {
  const t = useT();
  return (
    <TextArea
      key={video.updatedAt}
      label={t("video.scriptLabel")}
      name="script"
      defaultValue={video.script}
      maxLength={scriptMaxLength}
      rows={20}
      hint={t("common.upTo", { count: scriptMaxLength.toLocaleString(currentLocale()) })}
      error={error}
    />
  );
}
