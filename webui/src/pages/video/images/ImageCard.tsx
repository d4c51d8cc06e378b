import { useId, useState, type ReactNode } from "react";
import { api, ApiError } from "../../../lib/api";
import { chooseSavePath } from "../../../lib/host";
import { useT } from "../../../lib/i18n";
import { cx, Modal } from "../../../lib/ui";
import type { ImageRecord } from "../records";
import { CardButton, CardDetails } from "./card-parts";
import { DownloadIcon, EyeIcon, TrashIcon } from "./icons";
import { pictureSizeText, saveDialogRequest, saveRouteOf } from "./image-rules";

export interface ImageCardProps {
  image: ImageRecord;
  onDelete?: () => void;
  deleting?: boolean;
  // The scenes step puts the actions in a row under the picture, with the scene's upload button.
  actionsBelow?: boolean;
  uploadButton?: ReactNode;
}

export function ImageCard({ image, onDelete, deleting = false, actionsBelow = false, uploadButton }: ImageCardProps) {
  const t = useT();
  const [viewing, setViewing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState("");
  const size = pictureSizeText(image);

  const download = async () => {
    setSaveError("");
    setSaving(true);
    try {
      const { defaultPath, filters } = saveDialogRequest(image);
      const path = await chooseSavePath(defaultPath, filters);
      if (path === null) return;
      await api(saveRouteOf(image.url), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ path }),
      });
    } catch (error) {
      setSaveError(error instanceof ApiError ? error.message : t("images.downloadFailed"));
    } finally {
      setSaving(false);
    }
  };

  const deleteButton = (look: "row" | "overlay") =>
    onDelete && (
      <CardButton
        look={look}
        danger
        tooltip={t("common.delete")}
        label={t("images.deleteName", { name: image.name })}
        icon={<TrashIcon className="size-5" />}
        disabled={deleting}
        onClick={onDelete}
      />
    );

  return (
    <div
      className={cx(
        "group flex min-w-0 flex-col rounded-xl border border-gray-200 bg-white transition-opacity dark:border-gray-800 dark:bg-white/[0.03]",
        deleting && "opacity-50",
      )}
    >
      <div className="relative aspect-[4/3] overflow-hidden rounded-t-xl bg-gray-100 dark:bg-gray-800">
        <img
          src={image.url}
          crossOrigin="anonymous"
          loading="lazy"
          alt={image.name}
          className="size-full object-cover transition-transform duration-300 group-hover:scale-105"
        />
        <div className="absolute inset-0 flex items-center justify-center gap-2 bg-gray-900/40 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
          <CardButton
            look="overlay"
            tooltip={t("images.view")}
            label={t("images.viewName", { name: image.name })}
            icon={<EyeIcon className="size-5" />}
            onClick={() => setViewing(true)}
          />
          {!actionsBelow && deleteButton("overlay")}
        </div>
      </div>
      {actionsBelow && (
        <div className="flex items-center gap-2 border-b border-gray-200 px-3 py-2 dark:border-gray-800">
          {uploadButton}
          <CardButton
            tooltip={t("images.download")}
            label={t("images.downloadName", { name: image.name })}
            icon={<DownloadIcon className="size-5" />}
            disabled={saving}
            onClick={() => void download()}
          />
          <span className="flex-1" />
          {deleteButton("row")}
        </div>
      )}
      {saveError && <p className="px-3 pt-2 text-xs text-error-500">{saveError}</p>}
      <CardDetails name={image.name} detail={size} size={image.size} createdAt={image.createdAt} />
      {viewing && <ImageViewer image={image} onClose={() => setViewing(false)} />}
    </div>
  );
}

function ImageViewer({ image, onClose }: { image: ImageRecord; onClose: () => void }) {
  const captionId = useId();
  const known = typeof image.width === "number" && typeof image.height === "number";
  return (
    <Modal onClose={onClose} labelledBy={captionId} className="max-w-5xl p-4 sm:p-6">
      <img
        src={image.url}
        crossOrigin="anonymous"
        alt=""
        className="mx-auto max-h-[80vh] w-auto max-w-full rounded-xl object-contain"
      />
      <p id={captionId} className="mt-3 pr-12 text-sm text-gray-700 dark:text-gray-300">
        <span className="font-medium wrap-break-word">{image.name}</span>
        {known && <span className="ml-2 text-gray-500 dark:text-gray-400">{pictureSizeText(image)}</span>}
      </p>
    </Modal>
  );
}
