// The calendar's labels in a locale ("uk-UA", "en-GB").

function capitalize(text: string, locale: string): string {
  return text.charAt(0).toLocaleUpperCase(locale) + text.slice(1);
}

// Monday first: 1 January 2024 was a Monday.
export function weekdayNames(locale: string): string[] {
  const format = new Intl.DateTimeFormat(locale, { weekday: "short" });
  return Array.from({ length: 7 }, (_, i) => format.format(new Date(2024, 0, 1 + i)).toLocaleUpperCase(locale));
}

export function monthLabel(month: Date, locale: string): string {
  return capitalize(new Intl.DateTimeFormat(locale, { month: "long", year: "numeric" }).format(month), locale);
}

export function dayHeading(date: Date, locale: string): string {
  const format = new Intl.DateTimeFormat(locale, { weekday: "long", day: "numeric", month: "long" });
  return capitalize(format.format(date), locale);
}
