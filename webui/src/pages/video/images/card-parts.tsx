import type { ReactNode } from "react";
import { iconButtonClass } from "../../../lib/icons";
import { formatSize } from "../../../lib/transcript";
import { cx } from "../../../lib/ui";
import { createdDate } from "./image-rules";

const looks = {
  // In a row under a card's picture.
  row: cx(iconButtonClass, "disabled:cursor-not-allowed disabled:opacity-60"),
  // Over the picture, shown on hover or keyboard focus.
  overlay:
    "inline-flex size-9 items-center justify-center rounded-full bg-white/90 text-gray-700 shadow-theme-xs " +
    "hover:bg-white hover:text-gray-900 focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/40 " +
    "disabled:cursor-not-allowed disabled:opacity-60 dark:bg-gray-900/90 dark:text-gray-300 dark:hover:bg-gray-900",
};

export interface CardButtonProps {
  tooltip: string;
  label: string;
  icon: ReactNode;
  onClick: () => void;
  disabled?: boolean;
  look?: keyof typeof looks;
  danger?: boolean;
}

// The picture and clip cards' icon buttons: a short tooltip, and a label that names the file.
export function CardButton({ tooltip, label, icon, onClick, disabled, look = "row", danger = false }: CardButtonProps) {
  return (
    <button
      type="button"
      title={tooltip}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
      className={cx(looks[look], danger && "hover:text-error-600 dark:hover:text-error-500")}
    >
      {icon}
    </button>
  );
}

// Under a card: the name (also as tooltip) and a detail line; on the right the size and the date.
export function CardDetails({ name, detail, size, createdAt }: { name: string; detail: string; size: number; createdAt: string }) {
  return (
    <div className="flex items-start justify-between gap-3 px-3 py-2.5 text-xs">
      <div className="min-w-0">
        <p title={name} className="truncate text-sm font-medium text-gray-800 dark:text-white/90">
          {name}
        </p>
        <p className="mt-0.5 text-gray-500 dark:text-gray-400">{detail}</p>
      </div>
      <div className="shrink-0 text-right text-gray-500 dark:text-gray-400">
        <p>{formatSize(size)}</p>
        <p className="mt-0.5">{createdDate(createdAt)}</p>
      </div>
    </div>
  );
}
