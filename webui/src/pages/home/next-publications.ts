import { addDays, dayKey, daysBetween, isValidDate, startOfDay } from "./calendar-days";

export interface ScheduleChannel {
  id: string;
  name: string;
  imageUrl: string | null;
}

export interface ScheduleEntry {
  channel: ScheduleChannel;
  days: number;
  lastUploadedAt: string;
  video: { id: string; title: string; thumbnailUrl: string | null } | null;
}

export interface PlannedEntry extends ScheduleEntry {
  // The local day the entry stands on; an invalid date when `lastUploadedAt` is no date.
  date: Date;
  overdueDays: number;
}

// Each channel's next video falls `days` calendar days after its last upload; an overdue one
// stands on today, never on its due day.
export function nextPublications(entries: readonly ScheduleEntry[], today: Date = new Date()): PlannedEntry[] {
  const day = startOfDay(today);
  return entries.map((entry) => {
    const last = new Date(entry.lastUploadedAt);
    if (!isValidDate(last)) return { ...entry, date: new Date(Number.NaN), overdueDays: 0 };
    const next = addDays(startOfDay(last), entry.days);
    const overdueDays = Math.max(0, daysBetween(next, day));
    return { ...entry, date: overdueDays > 0 ? day : next, overdueDays };
  });
}

// Entries by day key, in the schedule's order within a day; an entry without a day is left out.
export function entriesByDay(planned: readonly PlannedEntry[]): Map<string, PlannedEntry[]> {
  const byDay = new Map<string, PlannedEntry[]>();
  for (const entry of planned) {
    if (!isValidDate(entry.date)) continue;
    const key = dayKey(entry.date);
    const list = byDay.get(key);
    if (list) list.push(entry);
    else byDay.set(key, [entry]);
  }
  return byDay;
}
