import { useId, useRef, useState } from "react";
import { useT } from "../../../lib/i18n";
import { PlayIcon } from "../../../lib/tailadmin-icons";
import { cx, Modal, Spinner } from "../../../lib/ui";
import { CardButton, CardDetails } from "../images/card-parts";
import { EyeIcon, TrashIcon } from "../images/icons";
import { shortTypeName } from "../images/image-rules";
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
        <CardButton
          tooltip={t("sceneVideo.view")}
          label={t("sceneVideo.viewName", { name: clip.name })}
          icon={<EyeIcon className="size-5" />}
          onClick={view}
        />
        <span className="flex-1" />
        {onDelete && (
          <CardButton
            danger
            tooltip={t("common.delete")}
            label={t("sceneVideo.deleteName", { name: clip.name })}
            icon={<TrashIcon className="size-5" />}
            disabled={deleting}
            onClick={onDelete}
          />
        )}
      </div>
      <CardDetails name={clip.name} detail={shortTypeName(clip.type, "video")} size={clip.size} createdAt={clip.createdAt} />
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
