// How the editor reads and writes times: "1:23.4", "1:02:03".
const timeText = /^(\d{1,2})(?::(\d{2}))?(?::(\d{2}))?(?:[.,](\d{1,3}))?$/;

// Parts are read from the left, each earlier one times 60; "0:75" is 75 seconds.
export function parseTimeText(text: string): number | null {
  const match = typeof text === "string" ? timeText.exec(text.trim()) : null;
  if (!match) return null;
  const whole = [match[1], match[2], match[3]]
    .filter((part) => part !== undefined)
    .reduce((sum, part) => sum * 60 + Number(part), 0);
  return match[4] === undefined ? whole : whole + Number(`0.${match[4]}`);
}

const pad2 = (value: number) => String(value).padStart(2, "0");

export function formatTime(seconds: number, withTenths = true): string {
  const time = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  const tenths = withTenths ? Math.round(time * 10) : Math.floor(time) * 10;
  const whole = Math.floor(tenths / 10);
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const secs = withTenths ? `${pad2(whole % 60)}.${tenths % 10}` : pad2(whole % 60);
  return hours > 0 ? `${hours}:${pad2(minutes)}:${secs}` : `${minutes}:${secs}`;
}
