import { memo, type PointerEvent } from "react";
import { useT } from "../../../lib/i18n";
import { cx } from "../../../lib/ui";
import { clipEnd, type EditorClip, type EditorFile } from "../../../scene/project";
import { formatTime } from "../../../scene/time-text";
import { clipBox } from "./timeline-geometry";
import { EditorPicture } from "./EditorPicture";
import { Waveform } from "./Waveform";

export interface TimelineClipProps {
  clip: EditorClip;
  file: EditorFile | undefined;
  pxPerSec: number;
  selected: boolean;
  onPress: (clip: EditorClip, event: PointerEvent<HTMLDivElement>) => void;
  onDrag: (event: PointerEvent<HTMLDivElement>) => void;
  onRelease: () => void;
}

const kindColors = {
  video: "bg-brand-500",
  image: "bg-blue-light-400",
  audio: "bg-success-500",
  text: "bg-orange-400",
} as const;

const missingStripes = {
  backgroundImage:
    "repeating-linear-gradient(45deg, rgba(255,255,255,0.25) 0 6px, transparent 6px 12px)",
};

export function clipLabel(clip: EditorClip, file: EditorFile | undefined, t: (key: string) => string): string {
  if (clip.kind === "text") return clip.text || t("editor.defaultText");
  return file ? file.name : t("editor.missingFile");
}

export const TimelineClip = memo(function TimelineClip({
  clip,
  file,
  pxPerSec,
  selected,
  onPress,
  onDrag,
  onRelease,
}: TimelineClipProps) {
  const t = useT();
  const box = clipBox(clip, pxPerSec);
  const missing = clip.kind !== "text" && !file;
  const label = clipLabel(clip, file, t);
  return (
    <div
      data-clip={clip.id}
      title={`${label}\n${formatTime(clip.start)} – ${formatTime(clipEnd(clip))}`}
      onPointerDown={(event) => onPress(clip, event)}
      onPointerMove={onDrag}
      onPointerUp={onRelease}
      onPointerCancel={onRelease}
      onLostPointerCapture={onRelease}
      className={cx(
        "group absolute flex cursor-grab touch-none items-center overflow-hidden rounded-md text-xs font-medium text-white shadow-theme-xs select-none active:cursor-grabbing",
        missing ? "bg-error-500" : kindColors[clip.kind],
        selected && "z-10 ring-2 ring-white ring-offset-2 ring-offset-brand-500 dark:ring-offset-brand-400",
      )}
      style={{ left: box.left, width: box.width, top: box.top, height: box.height, ...(missing ? missingStripes : null) }}
    >
      {clip.kind === "audio" && file && (
        <Waveform url={file.url} left={box.left} offset={clip.offset} duration={clip.duration} pxPerSec={pxPerSec} volume={clip.volume} />
      )}
      {clip.kind === "image" && file && (
        <EditorPicture url={file.url} className="pointer-events-none h-full w-auto max-w-16 shrink-0 object-cover" />
      )}
      <span className="pointer-events-none relative truncate px-2">{label}</span>
      <span className="pointer-events-none absolute inset-y-0 left-0 hidden w-1.5 cursor-ew-resize bg-white/50 group-hover:block" />
      <span className="pointer-events-none absolute inset-y-0 right-0 hidden w-1.5 cursor-ew-resize bg-white/50 group-hover:block" />
    </div>
  );
});
