import { useId, useState } from "react";
import { formatDate, useT } from "../../../lib/i18n";
import { checkboxClass } from "../../../lib/ui";

export interface UploadedToggleProps {
  initial: boolean;
  uploadedAt: string | null;
}

// The box itself has no name: an unticked box would send nothing, and the backend must hear
// "0" to take the mark away.
export function UploadedToggle({ initial, uploadedAt }: UploadedToggleProps) {
  const t = useT();
  const id = useId();
  const [checked, setChecked] = useState(initial);
  return (
    <div className="flex items-center gap-2.5">
      <input
        id={id}
        type="checkbox"
        className={checkboxClass}
        checked={checked}
        onChange={(event) => setChecked(event.target.checked)}
      />
      <input type="hidden" name="uploaded" value={checked ? "1" : "0"} />
      <label htmlFor={id} className="cursor-pointer text-sm text-gray-700 dark:text-gray-400">
        {t("video.uploaded")}
        {checked && initial && uploadedAt && (
          <span className="ml-1 text-gray-500 dark:text-gray-500">{t("video.uploadedOn", { date: formatDate(uploadedAt) })}</span>
        )}
      </label>
    </div>
  );
}
