// What the editor's number and time fields make of what the user typed.
import { parseTimeText } from "../../../scene/time-text";

// Null for an empty or non-numeric entry; a maximum clamps only beside a minimum.
export function numberFieldValue(text: string, min?: number, max?: number): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  if (!Number.isFinite(value)) return null;
  if (min === undefined) return value;
  return max === undefined ? Math.max(min, value) : Math.min(max, Math.max(min, value));
}

export const shownNumber = (value: number) => String(Math.round(value * 100) / 100);

// Null when the text is no time; otherwise the time within 0..duration.
export function timeFieldValue(text: string, duration: number): number | null {
  const value = parseTimeText(text);
  return value === null ? null : Math.min(Math.max(0, duration), Math.max(0, value));
}
