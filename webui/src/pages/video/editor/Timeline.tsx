import { useCallback, useEffect, useLayoutEffect, useRef, useState, type DragEvent, type PointerEvent } from "react";
import { useT } from "../../../lib/i18n";
import type { PlaybackClock } from "../../../scene/clock";
import { tracks, trackAccepts, type EditorClip, type EditorFile, type MediaKind, type TrackId } from "../../../scene/project";
import type { Subtitle } from "../../../scene/subtitles";
import { pressChanges, pressMode, type Press } from "./clip-edits";
import type { CutMarks } from "./cut-marks";
import { CutLayer } from "./CutLayer";
import { Playhead } from "./Playhead";
import { clipSnapPoints, cutSnapPoints } from "./snapping";
import {
  clipBox,
  contentWidth,
  headerWidth,
  pointerTime,
  rulerHeight,
  subtitleRowHeight,
  trackAreaHeight,
  trackAt,
  trackHeights,
  trackRows,
} from "./timeline-geometry";
import { TimelineClip } from "./TimelineClip";
import { Ruler, SubtitleRow } from "./TimelineRows";
import { TimelineDrawnContext, TimelineViewContext } from "./timeline-view";
import { boxDrawn, everything, type DrawnRange } from "./scroll-window";
import { useDrawnRange } from "./use-drawn-range";
import { wheelScrollLeft } from "./wheel-scroll";

export interface TimelineProps {
  clock: PlaybackClock;
  clips: EditorClip[];
  files: ReadonlyMap<string, EditorFile>;
  subtitles: Subtitle[];
  showSubtitles: boolean;
  duration: number;
  pxPerSec: number;
  selectedId: string | null;
  onSelect: (id: string | null) => void;
  onChange: (id: string, fields: Partial<EditorClip>) => void;
  onDropFile: (key: string, track: TrackId, time: number) => void;
  cutMode: boolean;
  cutMarks: CutMarks | null;
  onCutMarksChange: (marks: CutMarks) => void;
}

export const dragType = (kind: MediaKind) => `application/x-editor-${kind}`;
const dragKinds: MediaKind[] = ["video", "image", "audio"];

export function draggedKind(types: readonly string[]): MediaKind | null {
  return dragKinds.find((kind) => types.includes(dragType(kind))) ?? null;
}

interface ClipPress extends Press {
  pressX: number;
}

const tracksTopOf = (props: TimelineProps) =>
  rulerHeight + (props.showSubtitles && props.subtitles.length > 0 ? subtitleRowHeight : 0);

function trackUnder(content: HTMLElement | null, clientY: number, props: TimelineProps): TrackId | null {
  return trackAt(clientY - (content?.getBoundingClientRect().top ?? 0) - tracksTopOf(props));
}

// The clips with a box in the drawn part, and the selected one wherever it is, since a press on
// it holds the pointer.
function drawnClips(clips: EditorClip[], pxPerSec: number, range: DrawnRange, selectedId: string | null): EditorClip[] {
  if (range === everything) return clips;
  return clips.filter((clip) => {
    const box = clipBox(clip, pxPerSec);
    return clip.id === selectedId || boxDrawn(box.left, box.width, range);
  });
}

// A turn of the wheel scrolls the timeline sideways; the page does not scroll under it.
function useWheelScroll(scroller: HTMLDivElement | null) {
  useEffect(() => {
    if (!scroller) return;
    const onWheel = (event: WheelEvent) => {
      const next = wheelScrollLeft(event, scroller);
      if (next === null) return;
      event.preventDefault();
      scroller.scrollLeft = next;
    };
    scroller.addEventListener("wheel", onWheel, { passive: false });
    return () => scroller.removeEventListener("wheel", onWheel);
  }, [scroller]);
}

function TrackHeaders({ showSubtitles }: { showSubtitles: boolean }) {
  const t = useT();
  return (
    <div
      className="shrink-0 border-r border-gray-200 bg-gray-50 text-xs font-medium text-gray-600 dark:border-gray-800 dark:bg-gray-900 dark:text-gray-400"
      style={{ width: headerWidth }}
    >
      <div style={{ height: rulerHeight }} className="border-b border-gray-200 dark:border-gray-800" />
      {showSubtitles && (
        <div style={{ height: subtitleRowHeight }} className="flex items-center border-b border-gray-200 px-3 dark:border-gray-800">
          {t("editor.subtitlesRow")}
        </div>
      )}
      {tracks.map((track) => (
        <div
          key={track}
          style={{ height: trackHeights[track] }}
          className="flex items-center border-b border-gray-200 px-3 last:border-b-0 dark:border-gray-800"
        >
          {t(`editor.track.${track}`)}
        </div>
      ))}
    </div>
  );
}

export function Timeline(props: TimelineProps) {
  const { clock, clips, files, subtitles, duration, pxPerSec, selectedId, cutMode, cutMarks } = props;
  const showSubtitles = props.showSubtitles && subtitles.length > 0;
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const content = useRef<HTMLDivElement>(null);
  const press = useRef<ClipPress | null>(null);
  const scrubbing = useRef(false);
  // Pointer handlers read the newest properties without being made again for each.
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });

  const range = useDrawnRange(scroller, "x");
  const width = contentWidth(duration, pxPerSec);
  const tracksTop = tracksTopOf(props);
  const height = tracksTop + trackAreaHeight;

  useWheelScroll(scroller);

  const contentX = (clientX: number) => clientX - (content.current?.getBoundingClientRect().left ?? 0);

  const endScrub = () => {
    scrubbing.current = false;
  };
  const seekTo = (clientX: number) => latest.current.clock.seek(pointerTime(contentX(clientX), latest.current.pxPerSec));

  // A press on the empty timeline moves the playhead and drags it along; cut mode takes presses itself.
  const onScrubDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || latest.current.cutMode) return;
    scrubbing.current = true;
    event.currentTarget.setPointerCapture(event.pointerId);
    latest.current.onSelect(null);
    seekTo(event.clientX);
  };

  const onPress = useCallback((clip: EditorClip, event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    const current = latest.current;
    const box = event.currentTarget.getBoundingClientRect();
    const file = clip.kind === "text" ? undefined : current.files.get(clip.file);
    press.current = {
      clip,
      mode: pressMode(event.clientX - box.left, box.width),
      points: clipSnapPoints(current.clips, clip.id, current.clock.time),
      fileDuration: file?.duration,
      pressX: event.clientX,
    };
    event.currentTarget.setPointerCapture(event.pointerId);
    current.onSelect(clip.id);
  }, []);

  // Every move works from the clip as it was pressed.
  const onDrag = useCallback((event: PointerEvent<HTMLDivElement>) => {
    const held = press.current;
    if (!held) return;
    const current = latest.current;
    const delta = (event.clientX - held.pressX) / current.pxPerSec;
    current.onChange(held.clip.id, pressChanges(held, delta, current.pxPerSec, trackUnder(content.current, event.clientY, current)));
  }, []);

  const onRelease = useCallback(() => {
    press.current = null;
  }, []);

  const dropTarget = (event: DragEvent<HTMLDivElement>) => {
    const kind = draggedKind(Array.from(event.dataTransfer.types));
    const track = trackUnder(content.current, event.clientY, props);
    return kind && track && trackAccepts(track, kind) ? { kind, track } : null;
  };
  const onDragOver = (event: DragEvent<HTMLDivElement>) => {
    if (!dropTarget(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  };
  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    const target = dropTarget(event);
    if (!target) return;
    event.preventDefault();
    const key = event.dataTransfer.getData(dragType(target.kind));
    if (key) props.onDropFile(key, target.track, pointerTime(contentX(event.clientX), pxPerSec));
  };

  const cutPoints = useCallback(() => {
    const current = latest.current;
    return cutSnapPoints(current.clips, current.showSubtitles ? current.subtitles : [], current.clock.time);
  }, []);

  const rows = trackRows();
  return (
    <div className="flex overflow-hidden rounded-xl border border-gray-200 bg-white dark:border-gray-800 dark:bg-gray-900">
      <TrackHeaders showSubtitles={showSubtitles} />
      <TimelineViewContext value={scroller}>
        <TimelineDrawnContext value={range}>
          <div ref={setScroller} data-timeline-scroller="" className="relative min-w-0 flex-1 overflow-x-auto overflow-y-hidden">
            <div
              ref={content}
              data-timeline-content=""
              className="relative touch-none select-none"
              style={{ width, height }}
              onPointerDown={onScrubDown}
              onPointerMove={(event) => scrubbing.current && seekTo(event.clientX)}
              onPointerUp={endScrub}
              onPointerCancel={endScrub}
              onLostPointerCapture={endScrub}
            >
              <Ruler width={width} pxPerSec={pxPerSec} range={range} />
              {showSubtitles && <SubtitleRow subtitles={subtitles} pxPerSec={pxPerSec} range={range} />}
              <div
                data-row="tracks"
                className="absolute inset-x-0"
                style={{ top: tracksTop, height: trackAreaHeight }}
                onDragOver={onDragOver}
                onDrop={onDrop}
              >
                {rows.map((row) => (
                  <div
                    key={row.track}
                    data-track={row.track}
                    className="absolute inset-x-0 border-b border-gray-100 dark:border-gray-800/60"
                    style={{ top: row.top, height: row.height }}
                  />
                ))}
                {drawnClips(clips, pxPerSec, range, selectedId).map((clip) => (
                  <TimelineClip
                    key={clip.id}
                    clip={clip}
                    file={clip.kind === "text" ? undefined : files.get(clip.file)}
                    pxPerSec={pxPerSec}
                    selected={clip.id === selectedId}
                    onPress={onPress}
                    onDrag={onDrag}
                    onRelease={onRelease}
                  />
                ))}
              </div>
              <Playhead clock={clock} pxPerSec={pxPerSec} scroller={scroller} />
              {cutMode && (
                <CutLayer
                  marks={cutMarks}
                  pxPerSec={pxPerSec}
                  duration={duration}
                  snapPoints={cutPoints}
                  onChange={props.onCutMarksChange}
                />
              )}
            </div>
          </div>
        </TimelineDrawnContext>
      </TimelineViewContext>
    </div>
  );
}
