import { describe, expect, it } from "vitest";
import { dayKey } from "./calendar-days";
import { entriesByDay, nextPublications, type ScheduleEntry } from "./next-publications";

// Europe/Kyiv: summer time from 29 March 2026 (03:00 -> 04:00) to 25 October 2026 (04:00 -> 03:00).
function entry(lastUploadedAt: string, days: number, id = "c1"): ScheduleEntry {
  return { channel: { id, name: id, imageUrl: null }, days, lastUploadedAt, video: null };
}

describe("nextPublications", () => {
  it("runs in Kyiv time", () => {
    expect([new Date(2026, 0, 1).getTimezoneOffset(), new Date(2026, 6, 1).getTimezoneOffset()]).toEqual([-120, -180]);
  });

  it.each([
    ["due a period after the last upload", "2026-01-28T08:00:00.000Z", 7, new Date(2026, 1, 1, 9), "2026-02-04", 0],
    ["overdue: stands on today", "2026-03-01T08:00:00.000Z", 3, new Date(2026, 2, 10, 9), "2026-03-10", 6],
    ["due today: not overdue", "2026-03-07T08:00:00.000Z", 3, new Date(2026, 2, 10, 9), "2026-03-10", 0],
    ["today's time of day counts no part of a day", "2026-03-01T08:00:00.000Z", 3, new Date(2026, 2, 10, 23, 59), "2026-03-10", 6],
    ["the upload's local day, not its UTC day", "2026-01-27T22:30:00.000Z", 7, new Date(2026, 1, 1), "2026-02-04", 0],
    ["an upload time with an offset", "2026-01-28T01:30:00+05:00", 7, new Date(2026, 1, 1), "2026-02-03", 0],
    ["spring change inside the period", "2026-03-25T21:30:00.000Z", 7, new Date(2026, 2, 30), "2026-04-01", 0],
    ["spring change: whole overdue days", "2026-03-25T21:30:00.000Z", 7, new Date(2026, 3, 3, 0, 30), "2026-04-03", 2],
    ["autumn change inside the period", "2026-10-19T21:30:00.000Z", 7, new Date(2026, 9, 24), "2026-10-27", 0],
    ["autumn change: whole overdue days", "2026-10-19T21:30:00.000Z", 7, new Date(2026, 9, 30, 23), "2026-10-30", 3],
    ["a period of a year", "2026-06-15T12:00:00.000Z", 365, new Date(2026, 6, 1), "2027-06-15", 0],
  ])("%s", (_, lastUploadedAt, days, today, expectedDay, overdueDays) => {
    const [planned] = nextPublications([entry(lastUploadedAt, days)], today);
    expect([dayKey(planned.date), planned.date.getHours(), planned.overdueDays]).toEqual([expectedDay, 0, overdueDays]);
  });

  it("gives a last upload that is no date no day, and leaves it out of the days", () => {
    const planned = nextPublications([entry("yesterday", 7, "broken"), entry("2026-03-07T08:00:00.000Z", 3, "ok")], new Date(2026, 2, 10));
    expect([Number.isNaN(planned[0].date.getTime()), planned[0].overdueDays]).toEqual([true, 0]);
    expect([...entriesByDay(planned).keys()]).toEqual(["2026-03-10"]);
  });

  it("groups by day in the schedule's order", () => {
    const planned = nextPublications(
      [entry("2026-03-01T08:00:00.000Z", 3, "a"), entry("2026-03-08T08:00:00.000Z", 5, "b"), entry("2026-03-05T08:00:00.000Z", 5, "c")],
      new Date(2026, 2, 10),
    );
    const byDay = entriesByDay(planned);
    expect([...byDay].map(([key, list]) => [key, list.map((item) => item.channel.id)])).toEqual([
      ["2026-03-10", ["a", "c"]],
      ["2026-03-13", ["b"]],
    ]);
  });
});
