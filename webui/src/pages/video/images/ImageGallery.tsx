import { memo, useEffect, useRef, useState } from "react";
import { useT } from "../../../lib/i18n";
import { ChevronDownIcon } from "../../../lib/tailadmin-icons";
import { Alert, cardClass, cx, ignoreEnter, inputClass, useConfirm } from "../../../lib/ui";
import type { ImageRecord } from "../records";
import { ImageCard } from "./ImageCard";
import { shownImages } from "./image-rules";
import { sendImage } from "./send-image";
import { ImageDropZone, UploadReport, type UploadRow, type UploadSummary } from "./ImageDropZone";

export interface ImageGalleryProps {
  apiUrl: string;
  initialImages: ImageRecord[];
  onImagesChange: (images: ImageRecord[]) => void;
}

let nextRowKey = 0;

// Picture uploads land in scenes by their file names; the backend refuses the others.
function ImageGalleryView({ apiUrl, initialImages, onImagesChange }: ImageGalleryProps) {
  const t = useT();
  const confirm = useConfirm();
  const [images, setImages] = useState(initialImages);
  const [rows, setRows] = useState<UploadRow[]>([]);
  const [errors, setErrors] = useState<string[]>([]);
  const [summary, setSummary] = useState<UploadSummary | null>(null);
  const [search, setSearch] = useState("");
  const [deletingId, setDeletingId] = useState<string | null>(null);

  const reported = useRef(initialImages);
  useEffect(() => {
    if (reported.current === images) return;
    reported.current = images;
    onImagesChange(images);
  }, [images, onImagesChange]);

  const setRow = (key: number, progress: number | null) =>
    setRows((current) => current.map((row) => (row.key === key ? { ...row, progress } : row)));

  const uploadBatch = async (files: File[]) => {
    if (!files.length) return;
    setErrors([]);
    setSummary(null);
    let added = 0;
    for (const file of files) {
      const key = ++nextRowKey;
      setRows((current) => [...current, { key, name: file.name, progress: null }]);
      try {
        const record = await sendImage(apiUrl, file, (fraction) => setRow(key, fraction));
        setImages((current) => [...current, record]);
        added += 1;
      } catch (error) {
        const message = error instanceof Error && error.message ? error.message : t("upload.failed");
        setErrors((current) => [...current, message]);
      } finally {
        setRows((current) => current.filter((row) => row.key !== key));
      }
    }
    setSummary({ added, skipped: files.length - added });
  };

  const remove = async (image: ImageRecord) => {
    if (!(await confirm(t("common.confirmDelete", { name: image.name })))) return;
    setDeletingId(image.id);
    try {
      const response = await fetch(`${apiUrl}/${encodeURIComponent(image.id)}`, { method: "DELETE" });
      if (!response.ok && response.status !== 404) throw new Error(String(response.status));
      setImages((current) => current.filter((other) => other.id !== image.id));
    } catch {
      setErrors([t("images.deleteFailed")]);
    } finally {
      setDeletingId(null);
    }
  };

  const shown = shownImages(images, search);

  return (
    <div className="flex flex-col gap-6">
      <NamingGuide />
      <ImageDropZone onFiles={(files) => void uploadBatch(files)} />
      <UploadReport rows={rows} summary={summary} errors={errors} />

      <section className={cx(cardClass, "p-5")}>
        <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
          <h2 className="text-base font-semibold text-gray-800 dark:text-white/90">
            {t("images.all")} ({images.length})
          </h2>
          {images.length > 0 && (
            <input
              type="search"
              value={search}
              placeholder={t("common.searchByName")}
              aria-label={t("images.searchLabel")}
              onChange={(event) => setSearch(event.target.value)}
              onKeyDown={ignoreEnter}
              className={cx(inputClass, "sm:max-w-xs")}
            />
          )}
        </div>
        {images.length === 0 ? (
          <p className="text-sm text-gray-500 dark:text-gray-400">{t("images.none")}</p>
        ) : shown.length === 0 ? (
          <p className="text-sm text-gray-500 dark:text-gray-400">{t("common.nothingFound")}</p>
        ) : (
          <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
            {shown.map((image) => (
              <ImageCard
                key={image.id}
                image={image}
                deleting={deletingId === image.id}
                onDelete={() => void remove(image)}
              />
            ))}
          </div>
        )}
      </section>
    </div>
  );
}

function NamingGuide() {
  const t = useT();
  const [open, setOpen] = useState(false);
  return (
    <Alert tone="info">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        className="flex w-full items-center justify-between gap-3 text-left font-medium"
      >
        {t("images.guideTitle")}
        <ChevronDownIcon className={cx("size-5 shrink-0 transition-transform duration-200", open && "rotate-180")} />
      </button>
      {open && (
        <ul className="mt-2 flex list-disc flex-col gap-1 pl-5">
          {["guideTime", "guideTenths", "guideVariants", "guideNumber", "guideSkip"].map((key) => (
            <li key={key}>{t(`images.${key}`)}</li>
          ))}
        </ul>
      )}
    </Alert>
  );
}

// A gallery of thousands of cards is not drawn again whenever the page is (each keystroke, each change of step).
export const ImageGallery = memo(ImageGalleryView);
