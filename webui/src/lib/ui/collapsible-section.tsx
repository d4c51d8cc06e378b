import { useId, useState, type ReactNode } from "react";
import { ChevronDownIcon } from "../tailadmin-icons";
import { cx } from "./cx";

export interface CollapsibleSectionProps {
  title: ReactNode;
  description?: ReactNode;
  onToggle?: (open: boolean) => void;
  children?: ReactNode;
}

// The content is built while closed, only hidden, so fields inside it are still submitted.
export function CollapsibleSection({ title, description, onToggle, children }: CollapsibleSectionProps) {
  const [open, setOpen] = useState(false);
  const contentId = useId();
  const toggle = () => {
    const next = !open;
    setOpen(next);
    onToggle?.(next);
  };
  return (
    <section className="rounded-xl border border-gray-200 dark:border-gray-800">
      <h2>
        <button
          type="button"
          aria-expanded={open}
          aria-controls={contentId}
          onClick={toggle}
          className="flex w-full items-center justify-between gap-4 rounded-xl px-4 py-3 text-left hover:bg-gray-50 focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20 dark:hover:bg-white/[0.03]"
        >
          <span className="min-w-0">
            <span className="block text-sm font-semibold text-gray-800 dark:text-white/90">{title}</span>
            {description && <span className="mt-0.5 block text-xs text-gray-500 dark:text-gray-400">{description}</span>}
          </span>
          <ChevronDownIcon
            className={cx("size-5 shrink-0 text-gray-500 transition-transform duration-200", open && "rotate-180")}
          />
        </button>
      </h2>
      <div id={contentId} hidden={!open} className="px-4 pb-4">
        {children}
      </div>
    </section>
  );
}
