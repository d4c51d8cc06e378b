import type { ReactNode } from "react";
import { PlusIcon } from "../icons";
import { cx } from "./cx";

const badgeColors = {
  primary: "bg-brand-500 text-white",
  success: "bg-success-500 text-white",
  error: "bg-error-500 text-white",
  warning: "bg-warning-500 text-white",
  info: "bg-blue-light-500 text-white",
  light: "bg-gray-400 text-white dark:bg-white/5 dark:text-white/80",
  dark: "bg-gray-800 text-white dark:bg-white/15",
} as const;

export function Badge({
  children,
  color = "light",
  icon,
  className,
}: {
  children?: ReactNode;
  color?: keyof typeof badgeColors;
  icon?: ReactNode;
  className?: string;
}) {
  return (
    <span
      className={cx(
        "inline-flex items-center justify-center gap-1 rounded-full px-2.5 py-0.5 text-sm font-medium",
        badgeColors[color],
        className,
      )}
    >
      {icon ?? <PlusIcon className="size-3" />}
      {children}
    </span>
  );
}
