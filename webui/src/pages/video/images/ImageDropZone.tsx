// The gallery's drop area with its file chooser, and the report of the uploads it started.
import { useRef, type ChangeEvent } from "react";
import { useT } from "../../../lib/i18n";
import { formatSize, imageFileLimit, imageFormatsText } from "../../../lib/transcript";
import { Alert, cx } from "../../../lib/ui";
import { imageAccept, opensChooser, picturesOnly, useFileDrop, zoneLookClass } from "./file-drop";
import { UploadIcon } from "./icons";
import { UploadProgress } from "./UploadProgress";

export interface UploadRow {
  key: number;
  name: string;
  progress: number | null;
}

export interface UploadSummary {
  added: number;
  skipped: number;
}

export function ImageDropZone({ onFiles }: { onFiles: (files: File[]) => void }) {
  const t = useT();
  const chooser = useRef<HTMLInputElement>(null);
  const { look, dropHandlers } = useFileDrop(picturesOnly, onFiles);
  const onChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    event.target.value = "";
    onFiles(files);
  };
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={t("images.uploadLabel")}
      onClick={() => chooser.current?.click()}
      onKeyDown={(event) => opensChooser(event, () => chooser.current?.click())}
      {...dropHandlers}
      className={cx(
        "flex cursor-pointer flex-col items-center gap-2 rounded-xl border border-dashed px-6 py-10 text-center transition-colors",
        "focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20",
        zoneLookClass[look],
      )}
    >
      <span className="flex size-12 items-center justify-center rounded-full bg-gray-200 text-gray-700 dark:bg-gray-800 dark:text-gray-400">
        <UploadIcon className="size-6" />
      </span>
      {look === "none" ? (
        <>
          <span className="text-base font-semibold text-gray-800 dark:text-white/90">{t("images.dropHere")}</span>
          <span className="max-w-md text-sm text-gray-500 dark:text-gray-400">
            {t("images.dropHint", { formats: imageFormatsText(), max: formatSize(imageFileLimit) })}
          </span>
          <span className="text-sm font-medium text-brand-500 underline dark:text-brand-400">
            {t("images.chooseFiles")}
          </span>
        </>
      ) : (
        <span
          className={cx(
            "text-base font-semibold",
            look === "accept" ? "text-brand-500 dark:text-brand-400" : "text-error-600 dark:text-error-500",
          )}
        >
          {t(look === "accept" ? "images.dropRelease" : "images.dropRejected")}
        </span>
      )}
      <input
        ref={chooser}
        type="file"
        multiple
        accept={imageAccept}
        hidden
        onClick={(event) => event.stopPropagation()}
        onChange={onChosen}
      />
    </div>
  );
}

export interface UploadReportProps {
  rows: UploadRow[];
  summary: UploadSummary | null;
  errors: string[];
}

// The files on their way, then what the last batch added and why the others were refused.
export function UploadReport({ rows, summary, errors }: UploadReportProps) {
  const t = useT();
  const uploading = rows.length > 0;
  return (
    <>
      {rows.length > 0 && (
        <ul className="flex flex-col gap-2">
          {rows.map((row) => (
            <li key={row.key} className="flex items-center gap-4 rounded-lg border border-gray-200 px-4 py-2.5 dark:border-gray-800">
              <span className="w-2/5 min-w-0 truncate text-sm text-gray-700 dark:text-gray-300" title={row.name}>
                {row.name}
              </span>
              <UploadProgress progress={row.progress} label={row.name} />
            </li>
          ))}
        </ul>
      )}
      {summary && !uploading && (
        <Alert tone={summary.added > 0 ? "success" : "warning"}>
          {t("images.addedToScenes", { count: summary.added })}
          {summary.skipped > 0 && " " + t("images.skippedCount", { count: summary.skipped })}
        </Alert>
      )}
      {errors.length > 0 && (
        <Alert tone="error">
          {summary && <p className="font-medium">{t("images.notAdded")}</p>}
          <ul className={cx("flex list-disc flex-col gap-1 pl-5", summary && "mt-1")}>
            {errors.map((message, index) => (
              <li key={index}>{message}</li>
            ))}
          </ul>
        </Alert>
      )}
    </>
  );
}
