import { useT } from "../../../lib/i18n";
import { cx } from "../../../lib/ui";
import { ScissorsIcon } from "./editor-icons";
import { maxZoom, minZoom } from "./timeline-geometry";

export interface TimelineToolbarProps {
  cutMode: boolean;
  // Cut mode needs a loaded project.
  disabled: boolean;
  onToggleCutMode: () => void;
  zoom: number;
  onZoomChange: (zoom: number) => void;
}

// The scissors, what a press on the timeline does now, and the zoom.
export function TimelineToolbar({ cutMode, disabled, onToggleCutMode, zoom, onZoomChange }: TimelineToolbarProps) {
  const t = useT();
  return (
    <div className="flex flex-wrap items-center gap-3">
      <button
        type="button"
        aria-label={t("editor.scissors")}
        title={t("editor.scissors")}
        aria-pressed={cutMode}
        disabled={disabled}
        onClick={onToggleCutMode}
        className={cx(
          "flex size-9 items-center justify-center rounded-lg border transition disabled:cursor-not-allowed disabled:opacity-50",
          cutMode
            ? "border-error-500 bg-error-500 text-white"
            : "border-gray-300 text-gray-700 hover:bg-gray-100 dark:border-gray-700 dark:text-gray-300 dark:hover:bg-white/5",
        )}
      >
        <ScissorsIcon className="size-5" />
      </button>
      <p className="min-w-0 flex-1 text-xs text-gray-500 dark:text-gray-400">
        {t(cutMode ? "editor.cutHelp" : "editor.timelineHelp")}
      </p>
      <label className="flex items-center gap-2 text-sm text-gray-700 dark:text-gray-400">
        {t("editor.zoom")}
        <input
          type="range"
          min={minZoom}
          max={maxZoom}
          value={zoom}
          onChange={(event) => onZoomChange(Number(event.target.value))}
          className="w-36 accent-brand-500"
        />
      </label>
    </div>
  );
}
