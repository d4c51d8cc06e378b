import { useMemo, useState } from "react";
import { currentLocale, useT } from "../../lib/i18n";
import { iconButtonClass } from "../../lib/icons";
import { ChevronDownIcon } from "../../lib/tailadmin-icons";
import { Alert, Button, cardClass, cx, Modal } from "../../lib/ui";
import { CalendarEntry } from "./CalendarEntry";
import { dayKey, startOfDay } from "./calendar-days";
import { dayHeading, monthLabel, weekdayNames } from "./calendar-labels";
import { firstOfMonth, monthGrid } from "./month-grid";
import { entriesByDay, nextPublications, type PlannedEntry, type ScheduleEntry } from "./next-publications";

const CELL_LIMIT = 3;

export function PublishingCalendar({ items, error }: { items: ScheduleEntry[]; error?: string }) {
  const t = useT();
  const locale = currentLocale();
  const [month, setMonth] = useState(() => firstOfMonth(new Date()));
  const [openDay, setOpenDay] = useState<Date | null>(null);
  // Planned on the day the schedule arrived; the today mark follows the day it is drawn on.
  const byDay = useMemo(() => entriesByDay(nextPublications(items)), [items]);
  const todayKey = dayKey(new Date());

  const grid = monthGrid(month);
  const monthDays = grid.filter((day) => day.getMonth() === month.getMonth());
  const busyDays = monthDays.filter((day) => byDay.has(dayKey(day)));
  const entriesOf = (day: Date) => byDay.get(dayKey(day)) ?? [];

  return (
    <section className={cx(cardClass, "p-4 sm:p-6")}>
      <div className="mb-5 flex flex-wrap items-start justify-between gap-4">
        <div className="min-w-0">
          <h2 className="text-lg font-semibold text-gray-800 dark:text-white/90">{t("home.calendar.title")}</h2>
          <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">{t("home.calendar.description")}</p>
        </div>
        <div className="flex items-center gap-2">
          <button
            type="button"
            className={iconButtonClass}
            aria-label={t("home.calendar.prev")}
            title={t("home.calendar.prev")}
            onClick={() => setMonth((shown) => firstOfMonth(shown, -1))}
          >
            <ChevronDownIcon className="size-5 rotate-90" />
          </button>
          <span className="min-w-36 text-center text-sm font-medium text-gray-800 dark:text-white/90" aria-live="polite">
            {monthLabel(month, locale)}
          </span>
          <button
            type="button"
            className={iconButtonClass}
            aria-label={t("home.calendar.next")}
            title={t("home.calendar.next")}
            onClick={() => setMonth((shown) => firstOfMonth(shown, 1))}
          >
            <ChevronDownIcon className="size-5 -rotate-90" />
          </button>
          <Button type="button" variant="secondary" onClick={() => setMonth(firstOfMonth(new Date()))}>
            {t("home.calendar.today")}
          </Button>
        </div>
      </div>

      <Alert className="mb-4">{error}</Alert>

      <MonthGrid
        month={month}
        grid={grid}
        todayKey={todayKey}
        entriesOf={entriesOf}
        locale={locale}
        onMore={(day) => setOpenDay(day)}
      />

      <ol className="space-y-4 sm:hidden">
        {busyDays.map((day) => (
          <li key={dayKey(day)}>
            <h3
              className={cx(
                "mb-2 text-sm font-semibold",
                dayKey(day) === todayKey ? "text-brand-500 dark:text-brand-400" : "text-gray-700 dark:text-gray-300",
              )}
            >
              {dayHeading(day, locale)}
            </h3>
            <EntryList entries={entriesOf(day)} />
          </li>
        ))}
      </ol>

      {!busyDays.length && !error && (
        <p className="mt-4 text-sm text-gray-500 dark:text-gray-400">{t("home.calendar.empty")}</p>
      )}

      {openDay && (
        <Modal onClose={() => setOpenDay(null)} labelledBy="calendar-day-title" className="max-w-md p-6">
          <h3 id="calendar-day-title" className="mb-4 pr-12 text-lg font-semibold text-gray-800 dark:text-white/90">
            {dayHeading(openDay, locale)}
          </h3>
          <EntryList entries={entriesOf(openDay)} />
        </Modal>
      )}
    </section>
  );
}

function EntryList({ entries }: { entries: PlannedEntry[] }) {
  return (
    <ul className="space-y-2">
      {entries.map((entry) => (
        <li key={entry.channel.id}>
          <CalendarEntry entry={entry} />
        </li>
      ))}
    </ul>
  );
}

interface MonthGridProps {
  month: Date;
  grid: Date[];
  todayKey: string;
  locale: string;
  entriesOf: (day: Date) => PlannedEntry[];
  onMore: (day: Date) => void;
}

function MonthGrid({ month, grid, todayKey, locale, entriesOf, onMore }: MonthGridProps) {
  const t = useT();
  const rows = grid.length / 7;
  return (
    <div className="hidden overflow-hidden rounded-xl border border-gray-200 sm:block dark:border-gray-800">
      <div className="grid grid-cols-7 border-b border-gray-200 bg-gray-50 dark:border-gray-800 dark:bg-white/[0.03]">
        {weekdayNames(locale).map((name) => (
          <div key={name} className="px-2 py-2 text-center text-xs font-medium text-gray-500 dark:text-gray-400">
            {name}
          </div>
        ))}
      </div>
      <div className="grid grid-cols-7">
        {grid.map((day, index) => {
          const key = dayKey(day);
          const entries = entriesOf(day);
          const inMonth = day.getMonth() === month.getMonth();
          return (
            <div
              key={key}
              data-day={key}
              className={cx(
                "flex min-h-28 min-w-0 flex-col gap-1 p-1.5 border-gray-200 dark:border-gray-800",
                index % 7 !== 6 && "border-r",
                index < (rows - 1) * 7 && "border-b",
                !inMonth && "bg-gray-50 dark:bg-white/[0.02]",
              )}
            >
              <span
                className={cx(
                  "flex size-6 items-center justify-center rounded-full text-xs",
                  key === todayKey
                    ? "bg-brand-500 font-semibold text-white"
                    : inMonth
                      ? "text-gray-700 dark:text-gray-300"
                      : "text-gray-400 dark:text-gray-600",
                )}
              >
                {day.getDate()}
              </span>
              {entries.slice(0, CELL_LIMIT).map((entry) => (
                <CalendarEntry key={entry.channel.id} entry={entry} compact />
              ))}
              {entries.length > CELL_LIMIT && (
                <button
                  type="button"
                  className="self-start rounded px-1 text-xs font-medium text-brand-500 hover:underline dark:text-brand-400"
                  onClick={() => onMore(startOfDay(day))}
                >
                  {t("home.calendar.more", { count: entries.length - CELL_LIMIT })}
                </button>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}
