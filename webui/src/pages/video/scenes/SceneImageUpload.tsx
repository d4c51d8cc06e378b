import { useId, useRef, useState, type ChangeEvent } from "react";
import { useT } from "../../../lib/i18n";
import { iconButtonClass } from "../../../lib/icons";
import { formatSize, imageFileLimit, imageFormatsText } from "../../../lib/transcript";
import { cx, useDismiss } from "../../../lib/ui";
import { imageAccept, onePicture, opensChooser, useFileDrop, zoneLookClass } from "../images/file-drop";
import { UploadIcon } from "../images/icons";
import { extensionOf } from "../images/image-check";
import { sendImage } from "../images/send-image";
import { UploadProgress } from "../images/UploadProgress";

export interface SceneImageUploadProps {
  apiUrl: string;
  sceneKey: string;
  sceneNumber: number;
  onUploaded: () => void;
}

// The stored name points the picture at this scene whatever the file was called.
export const sceneImageName = (sceneKey: string, fileName: string): string => sceneKey + extensionOf(fileName);

export function SceneImageUpload({ apiUrl, sceneKey, sceneNumber, onUploaded }: SceneImageUploadProps) {
  const t = useT();
  const titleId = useId();
  const [open, setOpen] = useState(false);
  const [progress, setProgress] = useState<number | null>(null);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState("");
  const busy = useRef(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const chooser = useRef<HTMLInputElement>(null);

  useDismiss(open, wrapper, () => setOpen(false));

  const upload = async (file: File) => {
    if (busy.current) return;
    busy.current = true;
    setUploading(true);
    setError("");
    setProgress(null);
    try {
      await sendImage(apiUrl, file, setProgress, sceneImageName(sceneKey, file.name));
      setOpen(false);
      onUploaded();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : t("upload.failed"));
    } finally {
      busy.current = false;
      setUploading(false);
    }
  };

  const { look, dropHandlers } = useFileDrop(onePicture, (files) => {
    if (files.length === 1) void upload(files[0]);
    else setError(t("images.uploadOneFile"));
  });

  const choose = () => {
    if (!busy.current) chooser.current?.click();
  };
  const onChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (file) void upload(file);
  };

  const title = t("images.uploadToScene", { n: sceneNumber });
  return (
    <div ref={wrapper} className="relative">
      <button
        type="button"
        title={title}
        aria-label={title}
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        className={iconButtonClass}
      >
        <UploadIcon className="size-5" />
      </button>
      {open && (
        <div
          role="dialog"
          aria-labelledby={titleId}
          className="absolute top-full left-0 z-999 mt-2 flex w-72 flex-col gap-3 rounded-xl text-left border border-gray-200 bg-white p-4 shadow-theme-lg dark:border-gray-800 dark:bg-gray-900"
        >
          <p id={titleId} className="text-sm font-semibold text-gray-800 dark:text-white/90">
            {title}
          </p>
          <p className="text-xs text-gray-500 dark:text-gray-400">{t("images.uploadToSceneHint", { name: sceneKey })}</p>
          <div
            role="button"
            tabIndex={0}
            aria-label={t("images.chooseFile")}
            aria-disabled={uploading || undefined}
            onClick={choose}
            onKeyDown={(event) => opensChooser(event, choose)}
            {...dropHandlers}
            className={cx(
              "flex flex-col items-center gap-1.5 rounded-lg border border-dashed px-4 py-5 text-center transition-colors",
              "focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20",
              uploading ? "cursor-progress" : "cursor-pointer",
              zoneLookClass[look],
            )}
          >
            {uploading ? (
              <UploadProgress progress={progress} />
            ) : (
              <>
                <UploadIcon className="size-5 text-gray-500 dark:text-gray-400" />
                <span className="text-sm font-medium text-gray-800 dark:text-white/90">{t("images.chooseFile")}</span>
                <span className="text-xs text-gray-500 dark:text-gray-400">
                  {t("images.uploadToSceneFormats", { formats: imageFormatsText(), max: formatSize(imageFileLimit) })}
                </span>
              </>
            )}
            <input
              ref={chooser}
              type="file"
              accept={imageAccept}
              hidden
              onClick={(event) => event.stopPropagation()}
              onChange={onChosen}
            />
          </div>
          {error && <p className="text-xs text-error-500">{error}</p>}
        </div>
      )}
    </div>
  );
}
