import { currentLocale, useT } from "../../lib/i18n";
import { scriptMaxLength, type Video } from "../../lib/save-video";
import { TextArea } from "../../lib/ui";

export function ScriptStep({ video, error }: { video: Video; error?: string }) {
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
