import { useId, useRef, useState } from "react";
import { useT } from "../../../lib/i18n";
import { iconButtonClass } from "../../../lib/icons";
import { PlayIcon } from "../../../lib/tailadmin-icons";
import { formatSize } from "../../../lib/transcript";
import { cx, Modal, Spinner } from "../../../lib/ui";
import { EyeIcon, TrashIcon } from "../images/icons";
import { createdDate, shortTypeName } from "../images/image-rules";
import { useBlobSource } from "./blob-source";
import type { ClipRecord } from "./scene-rules";

export interface SceneVideoCardProps {
  clip: ClipRecord;
  onDelete?: () => void;
  deleting?: boolean;
}

export function SceneVideoCard({ clip, onDelete, deleting = false }: SceneVideoCardProps) {
  const t = useT();
  const source = useBlobSource(clip.url);
  const [playHere, setPlayHere] = useState(false);
  const [viewing, setViewing] = useState(false);
  const player = useRef<HTMLVideoElement>(null);

  const play = () => {
    setPlayHere(true);
    void source.load();
  };
  const view = () => {
    player.current?.pause();
    setViewing(true);
    void source.load();
  };

  return (
    <div
      className={cx(
        "flex min-w-0 flex-col rounded-xl border border-gray-200 bg-white transition-opacity dark:border-gray-800 dark:bg-white/[0.03]",
        deleting && "opacity-50",
      )}
    >
      <div className="relative flex aspect-[4/3] items-center justify-center overflow-hidden rounded-t-xl bg-black">
        {source.src ? (
          <video
            ref={player}
            src={source.src}
            controls
            preload="metadata"
            autoPlay={playHere && !viewing}
            className="size-full bg-black"
          />
        ) : (
          <button
            type="button"
            title={clip.name}
            aria-label={clip.name}
            onClick={play}
            className="flex size-full items-center justify-center text-white/80 hover:text-white focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/40"
          >
            {playHere ? <Spinner className="size-8" /> : <PlayIcon className="size-12" />}
          </button>
        )}
      </div>
      <div className="flex items-center gap-2 border-b border-gray-200 px-3 py-2 dark:border-gray-800">
        <button
          type="button"
          title={t("sceneVideo.view")}
          aria-label={t("sceneVideo.viewName", { name: clip.name })}
          onClick={view}
          className={iconButtonClass}
        >
          <EyeIcon className="size-5" />
        </button>
        <span className="flex-1" />
        {onDelete && (
          <button
            type="button"
            title={t("common.delete")}
            aria-label={t("sceneVideo.deleteName", { name: clip.name })}
            disabled={deleting}
            onClick={onDelete}
            className={cx(
              iconButtonClass,
              "hover:text-error-600 disabled:cursor-not-allowed disabled:opacity-60 dark:hover:text-error-500",
            )}
          >
            <TrashIcon className="size-5" />
          </button>
        )}
      </div>
      <div className="flex items-start justify-between gap-3 px-3 py-2.5 text-xs">
        <div className="min-w-0">
          <p title={clip.name} className="truncate text-sm font-medium text-gray-800 dark:text-white/90">
            {clip.name}
          </p>
          <p className="mt-0.5 text-gray-500 dark:text-gray-400">{shortTypeName(clip.type, "video")}</p>
        </div>
        <div className="shrink-0 text-right text-gray-500 dark:text-gray-400">
          <p>{formatSize(clip.size)}</p>
          <p className="mt-0.5">{createdDate(clip.createdAt)}</p>
        </div>
      </div>
      {viewing && <ClipViewer name={clip.name} src={source.src} onClose={() => setViewing(false)} />}
    </div>
  );
}

function ClipViewer({ name, src, onClose }: { name: string; src: string | null; onClose: () => void }) {
  const captionId = useId();
  return (
    <Modal onClose={onClose} labelledBy={captionId} className="max-w-5xl p-4 sm:p-6">
      <div className="flex min-h-48 items-center justify-center overflow-hidden rounded-xl bg-black">
        {src ? (
          <video src={src} controls autoPlay className="max-h-[80vh] w-full" />
        ) : (
          <Spinner className="size-8 text-white" />
        )}
      </div>
      <p id={captionId} className="mt-3 pr-12 text-sm font-medium wrap-break-word text-gray-700 dark:text-gray-300">
        {name}
      </p>
    </Modal>
  );
}
