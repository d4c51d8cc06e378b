import { LineIcon, type IconProps } from "./tailadmin-icons";

export const iconButtonClass =
  "inline-flex size-9 shrink-0 items-center justify-center rounded-lg border border-gray-200 text-gray-500 " +
  "hover:bg-gray-100 hover:text-gray-700 focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20 " +
  "dark:border-gray-800 dark:text-gray-400 dark:hover:bg-white/5 dark:hover:text-gray-300";

export function EditIcon({ className }: IconProps) {
  return (
    <LineIcon className={className} size={18} strokeWidth={1.8}>
      <path d="M12.3 2.7a1.9 1.9 0 0 1 2.7 2.7L6 14.4l-3.5.9.9-3.5 8.9-9.1Z" />
      <path d="m11 4 3 3" />
    </LineIcon>
  );
}

export function PlusIcon({ className }: IconProps) {
  return (
    <LineIcon className={className} size={12}>
      <path d="M6 2v8M2 6h8" />
    </LineIcon>
  );
}
