// Local calendar days. Every step goes through the Date constructor's year, month and day, so a
// summer-time change (a 23- or 25-hour day) never moves a date.

export function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

export function addDays(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

// Whole days from `from` to `to`, counted on the calendar rather than in hours.
export function daysBetween(from: Date, to: Date): number {
  const number = (date: Date) => Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / 86_400_000;
  return number(to) - number(from);
}

export function isValidDate(date: Date): boolean {
  return !Number.isNaN(date.getTime());
}

// 2026-03-05
export function dayKey(date: Date): string {
  const two = (value: number) => String(value).padStart(2, "0");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}
