import { currentLocale, useT } from "../../../lib/i18n";

// "Checking…" until the first progress report, then the share sent with a bar.
export function UploadProgress({ progress, label }: { progress: number | null; label?: string }) {
  const t = useT();
  if (progress === null) {
    return <span className="text-xs text-gray-500 dark:text-gray-400">{t("common.checking")}</span>;
  }
  const percent = new Intl.NumberFormat(currentLocale(), { style: "percent" }).format(progress);
  return (
    <div className="flex w-full items-center gap-3">
      <div
        role="progressbar"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(progress * 100)}
        className="h-1.5 min-w-0 flex-1 overflow-hidden rounded-full bg-gray-200 dark:bg-gray-800"
      >
        <div className="h-full rounded-full bg-brand-500 transition-[width]" style={{ width: `${progress * 100}%` }} />
      </div>
      <span className="shrink-0 text-xs text-gray-500 tabular-nums dark:text-gray-400">{percent}</span>
    </div>
  );
}
