export const iconButtonClass =
  "inline-flex size-9 shrink-0 items-center justify-center rounded-lg border border-gray-200 text-gray-500 " +
  "hover:bg-gray-100 hover:text-gray-700 focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20 " +
  "dark:border-gray-800 dark:text-gray-400 dark:hover:bg-white/5 dark:hover:text-gray-300";

export function EditIcon({ className }: { className?: string }) {
  return (
    <svg
      className={className}
      width="18"
      height="18"
      viewBox="0 0 18 18"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d="M12.3 2.7a1.9 1.9 0 0 1 2.7 2.7L6 14.4l-3.5.9.9-3.5 8.9-9.1Z" />
      <path d="m11 4 3 3" />
    </svg>
  );
}

export function PlusIcon({ className }: { className?: string }) {
  return (
    <svg
      className={className}
      width="12"
      height="12"
      viewBox="0 0 12 12"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.5"
      strokeLinecap="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d="M6 2v8M2 6h8" />
    </svg>
  );
}
