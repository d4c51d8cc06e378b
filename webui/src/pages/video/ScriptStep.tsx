import { useState, type ClipboardEvent } from "react";
import { currentLocale, useT } from "../../lib/i18n";
import { scriptMaxLength, type Video } from "../../lib/save-video";
import { TextArea } from "../../lib/ui";
import { uncutPaste } from "./paste-cut";

export function ScriptStep({ video, error }: { video: Video; error?: string }) {
  const t = useT();
  // The field's length limit cuts a paste without a word, so the field says so itself.
  const [cut, setCut] = useState(false);
  const label = t("video.scriptLabel");
  const max = scriptMaxLength.toLocaleString(currentLocale());

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const field = event.currentTarget;
    const whole = uncutPaste(field.value, field.selectionStart, field.selectionEnd, event.clipboardData.getData("text/plain"));
    // The paste is in the field once this event's task is over.
    setTimeout(() => setCut(field.value !== whole), 0);
  };

  return (
    <TextArea
      key={video.updatedAt}
      label={label}
      name="script"
      defaultValue={video.script}
      maxLength={scriptMaxLength}
      rows={20}
      hint={t("common.upTo", { count: max })}
      error={error ?? (cut ? t("common.textTooLong", { label, max }) : undefined)}
      onPaste={onPaste}
      onInput={() => setCut(false)}
    />
  );
}
