import { useSyncExternalStore } from "react";
import en from "../../../i18n/en.json";
import uk from "../../../i18n/uk.json";
import { API } from "./api-base";

export type Language = "uk" | "en";

export const languages: readonly Language[] = ["en", "uk"];

interface Table {
  [key: string]: string | Table;
}

const tables: Record<Language, Table> = { en: en.ui, uk: uk.ui };

function readStoredLanguage(): Language {
  try {
    const stored = localStorage.getItem("lang");
    return stored === "uk" || stored === "en" ? stored : "en";
  } catch {
    return "en";
  }
}

let current: Language = readStoredLanguage();
const subscribers = new Set<() => void>();

function lookup(table: Table, key: string): string | undefined {
  let node: string | Table | undefined = table;
  for (const part of key.split(".")) {
    if (typeof node !== "object" || !Object.hasOwn(node, part)) return undefined;
    node = node[part];
  }
  return typeof node === "string" ? node : undefined;
}

export type MessageArgs = Record<string, unknown>;

export function t(key: string, args?: MessageArgs): string {
  const text = lookup(tables[current], key) ?? lookup(tables.en, key) ?? key;
  if (!args) return text;
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name: string) =>
    Object.hasOwn(args, name) ? String(args[name]) : whole,
  );
}

export function getLanguage(): Language {
  return current;
}

export function currentLocale(): string {
  return current === "uk" ? "uk-UA" : "en-GB";
}

// The requests go out one at a time and only the newest waiting choice is sent next,
// so an older choice can never reach the backend after a newer one.
let sending: Promise<void> | null = null;
let waiting: Language | null = null;

function sendLanguage(language: Language): void {
  waiting = language;
  sending ??= (async () => {
    try {
      while (waiting) {
        const next: Language = waiting;
        waiting = null;
        try {
          await fetch(API + "/settings/language", {
            method: "PUT",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ language: next }),
          });
        } catch {
          // The backend keeps its previous language; the interface goes on in the chosen one.
        }
      }
    } finally {
      sending = null;
    }
  })();
}

// Settles once the backend has had the latest choice (or failed to take it), so a text that
// the backend writes in its language is not asked for while the old language still holds.
export function languageSent(): Promise<void> {
  return sending ?? Promise.resolve();
}

function markDocument(): void {
  document.documentElement.lang = current;
}

export function setLanguage(language: Language): void {
  if (language === current) return;
  current = language;
  try {
    localStorage.setItem("lang", language);
  } catch {
    // Storage may be unavailable; the choice still holds until the page reloads.
  }
  markDocument();
  sendLanguage(language);
  for (const notify of [...subscribers]) notify();
}

export function syncLanguage(): void {
  markDocument();
  sendLanguage(current);
}

function subscribe(notify: () => void): () => void {
  subscribers.add(notify);
  return () => subscribers.delete(notify);
}

export function useLanguage(): Language {
  return useSyncExternalStore(subscribe, getLanguage, getLanguage);
}

export function useT(): typeof t {
  useLanguage();
  return t;
}

export function formatDate(date: Date | number | string): string {
  return new Intl.DateTimeFormat(currentLocale(), {
    day: "2-digit",
    month: "2-digit",
    year: "numeric",
  }).format(new Date(date));
}
