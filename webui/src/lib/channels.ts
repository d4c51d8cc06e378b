import { API } from "./api-base";
import { currentLocale } from "./i18n";

// A channel as the backend answers it.
export interface Channel {
  id: string;
  name: string;
  createdAt: string;
  updatedAt: string;
  order: number;
  visible: boolean;
  imageUrl: string | null;
}

// What the picture chooser of every form takes; the backend checks the same by content.
export const channelImageMaxBytes = 2_097_152;
export const imageTypes = ["image/png", "image/jpeg", "image/webp", "image/gif"] as const;

// Route parameters come decoded: an id holding "/" or ".." must not reach another address.
export function channelApiUrl(id: string): string {
  return API + "/channels/" + encodeURIComponent(id);
}

// Making a formatter costs far more than using one, and a long list formats a date per row.
let dateTimeFormat: { locale: string; format: Intl.DateTimeFormat } | null = null;

function dateTimeFormatter(locale: string): Intl.DateTimeFormat {
  if (dateTimeFormat?.locale !== locale) {
    const options: Intl.DateTimeFormatOptions = { day: "2-digit", month: "2-digit", year: "numeric", hour: "2-digit", minute: "2-digit" };
    dateTimeFormat = { locale, format: new Intl.DateTimeFormat(locale, options) };
  }
  return dateTimeFormat.format;
}

// A value that is no moment reads as no text rather than breaking the page.
export function formatDateTime(value: string | number): string {
  const moment = new Date(value);
  if (Number.isNaN(moment.getTime())) return "";
  return dateTimeFormatter(currentLocale()).format(moment);
}
