import { describe, expect, it } from "vitest";
import { dayHeading, monthLabel, weekdayNames } from "./calendar-labels";

describe("calendar labels", () => {
  it.each([
    ["en-GB", "MON TUE WED THU FRI SAT SUN", "March 2026", "Wednesday 4 February"],
    ["uk-UA", "ПН ВТ СР ЧТ ПТ СБ НД", "Березень 2026 р.", "Середа, 4 лютого"],
  ])("%s: Monday first in capitals, month and day with a capital first letter", (locale, weekdays, month, day) => {
    expect([weekdayNames(locale).join(" "), monthLabel(new Date(2026, 2, 1), locale), dayHeading(new Date(2026, 1, 4), locale)]).toEqual([
      weekdays,
      month,
      day,
    ]);
  });
});
