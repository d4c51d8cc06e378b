import type { ReactNode } from "react";
import { cx } from "./cx";

export type Tone = "error" | "success" | "info" | "warning";

const toneClasses: Record<Tone, string> = {
  error:
    "border-error-500 bg-error-50 text-error-700 dark:border-error-500/30 dark:bg-error-500/15 dark:text-error-400",
  success:
    "border-success-500 bg-success-50 text-success-700 dark:border-success-500/30 dark:bg-success-500/15 dark:text-success-400",
  info:
    "border-blue-light-500 bg-blue-light-50 text-blue-light-700 dark:border-blue-light-500/30 dark:bg-blue-light-500/15 dark:text-blue-light-400",
  warning:
    "border-warning-500 bg-warning-50 text-warning-700 dark:border-warning-500/30 dark:bg-warning-500/15 dark:text-orange-400",
};

function isEmpty(children: ReactNode): boolean {
  return children === null || children === undefined || children === false || children === "" ||
    (Array.isArray(children) && children.every(isEmpty));
}

export function Alert({ tone = "error", children, className }: { tone?: Tone; children?: ReactNode; className?: string }) {
  if (isEmpty(children)) return null;
  return (
    <div
      role={tone === "error" ? "alert" : "status"}
      className={cx("rounded-xl border px-4 py-3 text-sm", toneClasses[tone], className)}
    >
      {children}
    </div>
  );
}
