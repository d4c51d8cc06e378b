import { useId } from "react";
import type { Language } from "../lib/i18n";
import { cx } from "../lib/ui";

export function LanguageFlag({ lang, className }: { lang: Language; className?: string }) {
  const clipBase = useId().replace(/:/g, "");
  const frame = cx("inline-block h-3.5 w-5 shrink-0 overflow-hidden rounded-[2px] ring-1 ring-black/10 dark:ring-white/15", className);
  if (lang === "uk") {
    return (
      <svg className={frame} viewBox="0 0 3 2" preserveAspectRatio="none" aria-hidden="true" focusable="false">
        <rect width="3" height="1" fill="#0057B7" />
        <rect y="1" width="3" height="1" fill="#FFD700" />
      </svg>
    );
  }
  const field = `${clipBase}s`;
  const triangles = `${clipBase}t`;
  return (
    <svg className={frame} viewBox="0 0 60 30" preserveAspectRatio="xMidYMid slice" aria-hidden="true" focusable="false">
      <clipPath id={field}>
        <path d="M0,0 v30 h60 v-30 z" />
      </clipPath>
      <clipPath id={triangles}>
        <path d="M30,15 h30 v15 z v15 h-30 z h-30 v-15 z v-15 h30 z" />
      </clipPath>
      <g clipPath={`url(#${field})`}>
        <path d="M0,0 v30 h60 v-30 z" fill="#012169" />
        <path d="M0,0 L60,30 M60,0 L0,30" stroke="#fff" strokeWidth="6" />
        <path d="M0,0 L60,30 M60,0 L0,30" clipPath={`url(#${triangles})`} stroke="#C8102E" strokeWidth="4" />
        <path d="M30,0 v30 M0,15 h60" stroke="#fff" strokeWidth="10" />
        <path d="M30,0 v30 M0,15 h60" stroke="#C8102E" strokeWidth="6" />
      </g>
    </svg>
  );
}
