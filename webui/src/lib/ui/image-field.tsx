import { useEffect, useId, useState, type ChangeEvent } from "react";
import { channelImageMaxBytes, imageTypes } from "../channels";
import { useT } from "../i18n";
import { secondaryLinkClass } from "./buttons";
import { labelClass } from "./fields";

export interface ImageFieldProps {
  label: string;
  name: string;
  removeName: string;
  initialUrl?: string | null;
  error?: string;
}

const acceptedTypes: readonly string[] = imageTypes;

// The picture chooser of the forms: refuses what the backend would refuse before anything is
// sent, previews the choice from a blob: address and asks to remove the stored picture.
export function ImageField({ label, name, removeName, initialUrl, error }: ImageFieldProps) {
  const t = useT();
  const labelId = useId();
  const [preview, setPreview] = useState<string | null>(initialUrl || null);
  const [removed, setRemoved] = useState(false);
  const [localError, setLocalError] = useState("");
  // A new key gives a fresh, empty file input, so a refused file is never sent.
  const [generation, setGeneration] = useState(0);

  useEffect(() => {
    if (!preview?.startsWith("blob:")) return;
    return () => URL.revokeObjectURL(preview);
  }, [preview]);

  const clearInput = () => setGeneration((value) => value + 1);

  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    setLocalError("");
    const file = event.target.files?.[0];
    if (!file) return;
    if (!acceptedTypes.includes(file.type)) {
      setLocalError(t("imageField.onlyFormats"));
      clearInput();
    } else if (file.size > channelImageMaxBytes) {
      setLocalError(t("imageField.tooBig"));
      clearInput();
    } else {
      setRemoved(false);
      setPreview(URL.createObjectURL(file));
    }
  };

  const remove = () => {
    setPreview(null);
    setRemoved(true);
    clearInput();
  };

  const shownError = localError || error;
  return (
    <div role="group" aria-labelledby={labelId}>
      <span id={labelId} className={labelClass}>
        {label}
      </span>
      <div className="flex flex-wrap items-start gap-4">
        <div className="flex aspect-video w-44 shrink-0 items-center justify-center overflow-hidden rounded-lg border border-gray-200 bg-gray-50 dark:border-gray-800 dark:bg-white/[0.03]">
          {preview ? (
            <img src={preview} crossOrigin="anonymous" alt="" className="size-full object-cover" />
          ) : (
            <span className="text-xs text-gray-400 dark:text-gray-500">{t("imageField.none")}</span>
          )}
        </div>
        <div className="flex min-w-0 flex-col items-start gap-2">
          <label className={secondaryLinkClass + " cursor-pointer focus-within:ring-3 focus-within:ring-brand-500/20"}>
            {preview ? t("imageField.replace") : t("imageField.chooseFile")}
            <input
              key={generation}
              type="file"
              name={name}
              accept={imageTypes.join(",")}
              className="sr-only"
              onChange={onChange}
            />
          </label>
          {preview && (
            <button
              type="button"
              onClick={remove}
              className="text-sm font-medium text-error-600 hover:text-error-700 dark:text-error-500"
            >
              {t("imageField.remove")}
            </button>
          )}
          <p className="text-xs text-gray-500 dark:text-gray-400">{t("imageField.hint")}</p>
        </div>
      </div>
      {shownError && <p className="mt-1.5 text-xs text-error-500">{shownError}</p>}
      {removed && <input type="hidden" name={removeName} value="1" />}
    </div>
  );
}
