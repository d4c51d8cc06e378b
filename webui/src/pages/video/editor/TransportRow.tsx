import type { ReactNode } from "react";
import { useT } from "../../../lib/i18n";
import type { PlaybackClock } from "../../../scene/clock";
import { formatTime } from "../../../scene/time-text";
import { PauseIcon, PlayIcon, ToStartIcon } from "./editor-icons";
import { useClockPlaying, useClockTime } from "./use-clock";

const roundButton = "flex size-10 shrink-0 items-center justify-center rounded-full transition";

function ClockTime({ clock, duration }: { clock: PlaybackClock; duration: number }) {
  const time = useClockTime(clock);
  return (
    <span data-clock-time="" className="text-sm text-gray-800 tabular-nums dark:text-white/90">
      {formatTime(time)} <span className="text-gray-400">/ {formatTime(duration)}</span>
    </span>
  );
}

export function TransportRow({ clock, duration, children }: { clock: PlaybackClock; duration: number; children: ReactNode }) {
  const t = useT();
  const playing = useClockPlaying(clock);
  return (
    <div className="flex flex-wrap items-center gap-3">
      <button
        type="button"
        aria-label={t(playing ? "editor.pause" : "editor.play")}
        title={t(playing ? "editor.pauseKey" : "editor.playKey")}
        onClick={() => (playing ? clock.pause() : clock.play())}
        className={roundButton + " bg-brand-500 text-white hover:bg-brand-600"}
      >
        {playing ? <PauseIcon className="size-5" /> : <PlayIcon className="size-5" />}
      </button>
      <button
        type="button"
        aria-label={t("editor.toStart")}
        title={t("editor.toStart")}
        onClick={() => clock.seek(0)}
        className={roundButton + " border border-gray-300 text-gray-700 hover:bg-gray-100 dark:border-gray-700 dark:text-gray-300 dark:hover:bg-white/5"}
      >
        <ToStartIcon className="size-5" />
      </button>
      <ClockTime clock={clock} duration={duration} />
      <div className="ml-auto flex flex-wrap items-center gap-2">{children}</div>
    </div>
  );
}
