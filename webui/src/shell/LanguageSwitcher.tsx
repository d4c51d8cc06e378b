import { useId, useRef, useState } from "react";
import { languages, setLanguage, useLanguage, useT } from "../lib/i18n";
import { CheckIcon, ChevronDownIcon } from "../lib/tailadmin-icons";
import { cx, useDismiss } from "../lib/ui";
import { LanguageFlag } from "./LanguageFlag";
import { headerButtonBorder } from "./header-classes";

export function LanguageSwitcher() {
  const t = useT();
  const current = useLanguage();
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const listId = useId();

  useDismiss(open, rootRef, () => setOpen(false));

  const currentName = t(`language.${current}`);
  return (
    <div ref={rootRef} className="relative">
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-label={`${t("language.label")}: ${currentName}`}
        title={t("language.label")}
        onClick={() => setOpen((value) => !value)}
        className={cx("inline-flex h-11 items-center gap-2 rounded-full px-3 text-sm font-medium", headerButtonBorder)}
      >
        <LanguageFlag lang={current} />
        <span className="hidden sm:inline">{currentName}</span>
        <ChevronDownIcon className={cx("size-4 transition-transform", open && "rotate-180")} />
      </button>
      {open && (
        <div
          id={listId}
          role="listbox"
          aria-label={t("language.label")}
          className="absolute right-0 z-40 mt-2 w-48 rounded-xl border border-gray-200 bg-white p-1.5 shadow-theme-lg dark:border-gray-800 dark:bg-gray-dark"
        >
          {languages.map((lang) => (
            <button
              key={lang}
              type="button"
              role="option"
              aria-selected={lang === current}
              onClick={() => {
                setLanguage(lang);
                setOpen(false);
              }}
              className="flex w-full items-center gap-3 rounded-lg px-3 py-2 text-left text-sm text-gray-700 hover:bg-gray-100 dark:text-gray-300 dark:hover:bg-white/5"
            >
              <LanguageFlag lang={lang} />
              <span className="flex-1">{t(`language.${lang}`)}</span>
              {lang === current && <CheckIcon className="size-4 text-brand-500" />}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
