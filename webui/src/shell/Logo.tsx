import { cx } from "../lib/ui";

export function Logo({ className, nameClassName }: { className?: string; nameClassName?: string }) {
  return (
    <span className={cx("inline-flex items-center gap-2", className)}>
      <img src="/logo.png" alt="" aria-hidden="true" width={32} height={32} className="size-8 rounded-lg" />
      <span className={cx("text-xl font-bold text-gray-900 dark:text-white", nameClassName)}>Morvane</span>
    </span>
  );
}
