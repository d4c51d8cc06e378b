import { Link } from "react-router";
import { useT } from "../../lib/i18n";
import { Avatar, cx } from "../../lib/ui";
import type { PlannedEntry } from "./next-publications";

export function entryTarget(entry: PlannedEntry): string {
  const channel = "/channels/" + encodeURIComponent(entry.channel.id) + "/videos";
  return entry.video ? channel + "/" + encodeURIComponent(entry.video.id) + "/edit" : channel;
}

export function CalendarEntry({ entry, compact = false }: { entry: PlannedEntry; compact?: boolean }) {
  const t = useT();
  const label = entry.video ? entry.video.title : t("home.calendar.noVideo");
  const overdue = entry.overdueDays > 0 ? t("home.calendar.overdue", { count: entry.overdueDays }) : "";
  const tooltip = [entry.channel.name, label, overdue].filter(Boolean).join(" · ");
  return (
    <Link
      to={entryTarget(entry)}
      title={tooltip}
      className={cx(
        "flex min-w-0 items-center rounded-lg border transition-colors",
        compact ? "gap-1.5 px-1.5 py-1 text-xs" : "gap-3 px-3 py-2 text-sm",
        overdue
          ? "border-error-300 bg-error-50 text-error-700 dark:border-error-500/40 dark:bg-error-500/15 dark:text-error-400"
          : "border-gray-200 bg-white text-gray-700 hover:border-brand-300 hover:text-brand-500 " +
              "dark:border-gray-800 dark:bg-white/[0.03] dark:text-gray-300 dark:hover:border-brand-800 dark:hover:text-brand-400",
      )}
    >
      <Avatar name={entry.channel.name} image={entry.channel.imageUrl} size={compact ? "xs" : "sm"} />
      <span className="flex min-w-0 flex-col">
        <span className={cx("truncate", !entry.video && "italic opacity-75")}>{label}</span>
        {overdue && <span className="truncate font-medium">{overdue}</span>}
        {!compact && <span className="truncate text-xs text-gray-500 dark:text-gray-400">{entry.channel.name}</span>}
      </span>
    </Link>
  );
}
