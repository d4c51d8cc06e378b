import { useEffect, useState, type DragEvent } from "react";
import { useT } from "../../../lib/i18n";
import { iconButtonClass, PlusIcon } from "../../../lib/icons";
import { cardClass, cx } from "../../../lib/ui";
import type { EditorFile, MediaKind } from "../../../scene/project";
import { formatTime } from "../../../scene/time-text";
import { TrackSourceBadge } from "../audio/TrackSourceBadge";
import { MusicIcon } from "./editor-icons";
import { EditorPicture } from "./EditorPicture";
import { rowsDrawn } from "./scroll-window";
import { Segmented } from "./Segmented";
import { dragType } from "./Timeline";
import { useDrawnRange } from "./use-drawn-range";
import { videoThumbnail } from "./video-thumbnail";

export interface FilesPanelProps {
  files: EditorFile[];
  usedKeys: ReadonlySet<string>;
  loading: boolean;
  onAdd: (file: EditorFile) => void;
  onRefresh: () => void;
}

const kinds: MediaKind[] = ["video", "audio", "image"];
const thumbWidth = 56;
const thumbHeight = 36;
// A row's height (h-12) and the gap below it (gap-1): a long list draws only the rows near its view.
const rowPitch = 52;

// A video's frame comes from ranged reads of its header and first frames, never the whole file.
function VideoThumb({ url }: { url: string }) {
  const [picture, setPicture] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    void videoThumbnail(url, thumbWidth * 2, thumbHeight * 2).then((made) => {
      if (current) setPicture(made);
    });
    return () => {
      current = false;
    };
  }, [url]);
  return picture ? <img src={picture} alt="" draggable={false} className="size-full object-cover" /> : null;
}

function Thumb({ file }: { file: EditorFile }) {
  return (
    <div
      className={cx(
        "flex h-9 w-14 shrink-0 items-center justify-center overflow-hidden rounded-md",
        file.kind === "audio" ? "bg-success-500 text-white" : "bg-gray-200 dark:bg-gray-800",
      )}
    >
      {file.kind === "image" && (
        <EditorPicture url={file.url} className="size-full object-cover" />
      )}
      {file.kind === "video" && <VideoThumb url={file.url} />}
      {file.kind === "audio" && <MusicIcon className="size-5" />}
    </div>
  );
}

export function FilesPanel({ files, usedKeys, loading, onAdd, onRefresh }: FilesPanelProps) {
  const t = useT();
  const [kind, setKind] = useState<MediaKind>("image");
  const shown = files.filter((file) => file.kind === kind);
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const { first, end } = rowsDrawn(useDrawnRange(list, "y"), rowPitch, shown.length);
  const onDragStart = (file: EditorFile) => (event: DragEvent<HTMLLIElement>) => {
    event.dataTransfer.setData(dragType(file.kind), file.key);
    event.dataTransfer.effectAllowed = "copy";
  };
  return (
    <section data-files-panel="" className={cx(cardClass, "flex min-h-0 flex-1 flex-col gap-3 p-4")}>
      <div className="flex items-center justify-between gap-2">
        <h3 className="text-sm font-semibold text-gray-800 dark:text-white/90">{t("editor.files")}</h3>
        <button
          type="button"
          disabled={loading}
          onClick={onRefresh}
          className="text-xs font-medium text-brand-500 hover:text-brand-600 disabled:cursor-not-allowed disabled:opacity-60 dark:text-brand-400"
        >
          {t(loading ? "editor.refreshing" : "editor.refresh")}
        </button>
      </div>
      <Segmented
        value={kind}
        onChange={setKind}
        options={kinds.map((value) => ({
          value,
          label: (
            <>
              {t(`editor.filesTab.${value}`)} <span className="text-gray-400">{files.filter((file) => file.kind === value).length}</span>
            </>
          ),
        }))}
      />
      {shown.length === 0 ? (
        <p className="text-sm text-gray-500 dark:text-gray-400">{t(`editor.filesEmpty.${kind}`)}</p>
      ) : (
        // The rows left out are stood for by padding inside the scrolled view: on the view itself
        // the padding would count in its height limit and make it as tall as the whole list.
        <div key={kind} ref={setList} className="max-h-[360px] overflow-y-auto">
          <ul
            className="flex flex-col gap-1"
            style={{ paddingTop: first * rowPitch, paddingBottom: (shown.length - end) * rowPitch }}
          >
            {shown.slice(first, end).map((file) => (
              <li
                key={file.key}
                draggable
                onDragStart={onDragStart(file)}
                title={t("editor.dragHint")}
                data-file-key={file.key}
                className="flex h-12 shrink-0 cursor-grab items-center gap-2 rounded-lg p-1.5 hover:bg-gray-50 dark:hover:bg-white/5"
              >
                <Thumb file={file} />
                <div className="min-w-0 flex-1">
                  <div className="flex min-w-0 items-center gap-1.5">
                    {file.kind === "audio" && file.source && <TrackSourceBadge track={file} />}
                    <span className="truncate text-sm text-gray-800 dark:text-white/90">{file.name}</span>
                  </div>
                  <div className="text-xs text-gray-500 dark:text-gray-400">
                    {file.duration !== undefined
                      ? formatTime(file.duration, false)
                      : file.kind === "image"
                        ? t("editor.imageLabel")
                        : "—"}
                    {usedKeys.has(file.key) && <span className="ml-2 text-success-600 dark:text-success-500">{t("editor.onTimeline")}</span>}
                  </div>
                </div>
                <button
                  type="button"
                  aria-label={t("editor.addToTimeline", { name: file.name })}
                  title={t("editor.addAtCursor")}
                  onClick={() => onAdd(file)}
                  className={iconButtonClass}
                >
                  <PlusIcon className="size-3" />
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
