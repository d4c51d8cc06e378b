import { useRef, type KeyboardEvent } from "react";
import { useT } from "../../lib/i18n";
import { ChevronDownIcon } from "../../lib/tailadmin-icons";
import { cx } from "../../lib/ui";
import { lockedBy, neighbourStep, stepIds, type DoneFlags, type StepId } from "./steps";

export interface StepTabsProps {
  active: StepId;
  done: DoneFlags;
  audioCount: number;
  imageCount: number;
  onSelect: (step: StepId) => void;
}

export function StepTabs({ active, done, audioCount, imageCount, onSelect }: StepTabsProps) {
  const t = useT();
  const list = useRef<HTMLDivElement>(null);

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, from: StepId) => {
    if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
    event.preventDefault();
    const next = neighbourStep(from, event.key === "ArrowRight" ? 1 : -1, done);
    onSelect(next);
    list.current?.querySelector<HTMLButtonElement>(`#tab-${next}`)?.focus();
  };

  return (
    <div
      ref={list}
      role="tablist"
      aria-label={t("video.sections")}
      className="flex flex-wrap items-center gap-x-1 gap-y-2 border-b border-gray-200 pb-3 dark:border-gray-800"
    >
      {stepIds.map((step, index) => {
        const blocker = lockedBy(step, done);
        const isActive = step === active;
        const isDone = done[step];
        const count = step === "audio" ? audioCount : step === "images" ? imageCount : null;
        const countLabel =
          step === "audio" ? t("video.badgeAudio", { count }) : step === "images" ? t("video.badgeImages", { count }) : "";
        return (
          <div key={step} className="flex items-center gap-1">
            {index > 0 && <ChevronDownIcon className="size-4 shrink-0 -rotate-90 text-gray-300 dark:text-gray-600" />}
            <button
              type="button"
              role="tab"
              id={`tab-${step}`}
              aria-controls={`panel-${step}`}
              aria-selected={isActive}
              aria-disabled={blocker ? true : undefined}
              tabIndex={isActive ? 0 : -1}
              title={blocker ? t("video.stepLocked", { step: t(`video.tab.${blocker}`) }) : undefined}
              onClick={() => {
                if (!blocker) onSelect(step);
              }}
              onKeyDown={(event) => onKeyDown(event, step)}
              className={cx(
                "inline-flex items-center gap-2 rounded-lg px-3 py-2 text-sm font-medium transition-colors",
                "focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20",
                isActive
                  ? "bg-brand-50 text-brand-600 dark:bg-brand-500/12 dark:text-brand-400"
                  : blocker
                    ? "cursor-not-allowed text-gray-400 opacity-50 dark:text-gray-500"
                    : isDone
                      ? "text-success-700 hover:bg-gray-100 dark:text-success-400 dark:hover:bg-white/5"
                      : "text-gray-600 hover:bg-gray-100 dark:text-gray-400 dark:hover:bg-white/5",
              )}
            >
              <span
                aria-hidden="true"
                className={cx(
                  "flex size-6 shrink-0 items-center justify-center rounded-full text-xs font-semibold",
                  isDone
                    ? "bg-success-500 text-white"
                    : isActive
                      ? "bg-brand-500 text-white"
                      : "bg-gray-200 text-gray-600 dark:bg-gray-800 dark:text-gray-400",
                )}
              >
                {index + 1}
              </span>
              <span className="sr-only">{t("video.step", { n: index + 1 })} </span>
              <span className="whitespace-nowrap">{t(`video.tab.${step}`)}</span>
              {isDone && <span className="sr-only"> {t("video.stepDone")}</span>}
              {count !== null && (
                <span
                  aria-label={countLabel}
                  className="rounded-full bg-gray-100 px-2 py-0.5 text-xs font-medium text-gray-600 dark:bg-white/5 dark:text-gray-400"
                >
                  {count}
                </span>
              )}
            </button>
          </div>
        );
      })}
    </div>
  );
}
