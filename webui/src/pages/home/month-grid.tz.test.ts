import { describe, expect, it } from "vitest";
import { dayKey, daysBetween } from "./calendar-days";
import { firstOfMonth, monthGrid } from "./month-grid";

describe("monthGrid", () => {
  it.each([
    ["28 days from a Monday: 4 weeks", new Date(2027, 1, 1), 4, "2027-02-01", "2027-02-28"],
    ["31 days from a Sunday, with the spring change: 6 weeks", new Date(2026, 2, 1), 6, "2026-02-23", "2026-04-05"],
    ["from a Thursday, with the autumn change: 5 weeks", new Date(2026, 9, 1), 5, "2026-09-28", "2026-11-01"],
    ["any day of the month gives the month", new Date(2026, 9, 31, 23, 59), 5, "2026-09-28", "2026-11-01"],
  ])("%s", (_, month, weeks, first, last) => {
    const days = monthGrid(month);
    expect([days.length / 7, dayKey(days[0]), dayKey(days.at(-1)!)]).toEqual([weeks, first, last]);
    expect(days.every((day) => day.getHours() === 0 && (day.getDay() + 6) % 7 === days.indexOf(day) % 7)).toBe(true);
    expect(days.slice(1).every((day, i) => daysBetween(days[i], day) === 1)).toBe(true);
  });

  it("moves by whole months from the first day", () => {
    expect([firstOfMonth(new Date(2026, 0, 31), 1), firstOfMonth(new Date(2026, 0, 15), -1)].map(dayKey)).toEqual([
      "2026-02-01",
      "2025-12-01",
    ]);
  });
});
