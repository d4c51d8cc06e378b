import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import { useT } from "../../../lib/i18n";
import { cx } from "../../../lib/ui";
import type { PlaybackClock } from "../../../scene/clock";
import { subtitleAt, type Subtitle } from "../../../scene/subtitles";
import { formatTime } from "../../../scene/time-text";
import { followScrollTop } from "./list-follow";

// A long list is drawn a block of rows at a time, once the block comes near the view; until then
// the block is a space of about its height (a row of one line each).
const blockSize = 40;
const rowEstimate = 26;
const nearMargin = "400px 0px";

// The subtitle under the clock; a component using it redraws only when that subtitle changes.
function useCurrentSubtitle(clock: PlaybackClock, subtitles: Subtitle[]): Subtitle | null {
  return useSyncExternalStore(
    (listener) => clock.subscribe(listener),
    () => subtitleAt(subtitles, clock.time),
  );
}

const SubtitleRow = memo(function SubtitleRow({ subtitle, current, clock }: { subtitle: Subtitle; current: boolean; clock: PlaybackClock }) {
  const t = useT();
  return (
    <li>
      <button
        type="button"
        data-subtitle={subtitle.number}
        aria-current={current || undefined}
        onClick={() => clock.seek(subtitle.start + 0.001)}
        className={cx(
          "flex w-full gap-2 rounded-md px-2 py-1 text-left text-xs",
          current ? "bg-brand-50 text-brand-700 dark:bg-brand-500/15 dark:text-brand-300" : "text-gray-700 hover:bg-gray-50 dark:text-gray-300 dark:hover:bg-white/5",
        )}
      >
        <span
          title={t(subtitle.timed ? "editor.timeFromStamp" : "editor.timeEstimated")}
          className={cx("shrink-0 tabular-nums", subtitle.timed ? "text-gray-500" : "text-gray-400 italic dark:text-gray-500")}
        >
          {formatTime(subtitle.start, false)}
        </span>
        <span className="min-w-0">{subtitle.text}</span>
      </button>
    </li>
  );
});

interface BlockProps {
  rows: Subtitle[];
  current: Subtitle | null;
  clock: PlaybackClock;
  list: RefObject<HTMLOListElement | null>;
  // Drawn whatever its place, from now on: it holds the row under the clock.
  held: boolean;
}

function Block({ rows, current, clock, list, held }: BlockProps) {
  const space = useRef<HTMLLIElement>(null);
  const [drawn, setDrawn] = useState(() => typeof IntersectionObserver === "undefined");
  // Once drawn, a block stays.
  if (held && !drawn) setDrawn(true);
  const estimate = rows.length * rowEstimate;

  useEffect(() => {
    const element = space.current;
    if (drawn || !element) return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) setDrawn(true);
    }, { root: list.current, rootMargin: nearMargin });
    observer.observe(element);
    return () => observer.disconnect();
  }, [drawn, list]);

  // A block drawn above the view would push the rows in view down by what the space was short
  // of: the list moves with it, so the view stays where it was.
  const wasSpace = useRef(!drawn);
  useLayoutEffect(() => {
    if (!drawn || !wasSpace.current) return;
    wasSpace.current = false;
    const box = list.current;
    const edge = (subtitle: Subtitle) => box?.querySelector(`[data-subtitle="${subtitle.number}"]`)?.closest("li")?.getBoundingClientRect();
    const [top, bottom] = [edge(rows[0]), edge(rows[rows.length - 1])];
    if (!box || !top || !bottom) return;
    if (top.top < box.getBoundingClientRect().top) box.scrollBy({ top: bottom.bottom - top.top - estimate });
  }, [drawn, list, estimate, rows]);

  if (!drawn) return <li ref={space} aria-hidden="true" style={{ height: estimate }} />;
  return rows.map((subtitle) => <SubtitleRow key={subtitle.number} subtitle={subtitle} current={subtitle === current} clock={clock} />);
}

// Follows the clock on its own: only the row that starts or stops being the current one redraws.
export function SubtitleList({ subtitles, clock }: { subtitles: Subtitle[]; clock: PlaybackClock }) {
  const list = useRef<HTMLOListElement>(null);
  const current = useCurrentSubtitle(clock, subtitles);
  const currentIndex = current ? subtitles.indexOf(current) : -1;
  useEffect(() => {
    const box = list.current;
    const row = current ? box?.querySelector<HTMLElement>(`[data-subtitle="${current.number}"]`) : null;
    if (!box || !row || !clock.playing) return;
    // The row's top within the list's scrolled content.
    const top = row.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
    const next = followScrollTop(top, row.offsetHeight, box.scrollTop, box.clientHeight);
    if (next !== null) box.scrollTop = next;
  }, [current, clock]);
  const blocks = useMemo(() => {
    const cut: Subtitle[][] = [];
    for (let from = 0; from < subtitles.length; from += blockSize) cut.push(subtitles.slice(from, from + blockSize));
    return cut;
  }, [subtitles]);
  return (
    <ol ref={list} className="relative flex max-h-64 flex-col gap-0.5 overflow-y-auto">
      {blocks.map((rows, index) => (
        <Block
          key={index}
          rows={rows}
          current={current}
          clock={clock}
          list={list}
          held={Math.floor(currentIndex / blockSize) === index}
        />
      ))}
    </ol>
  );
}
