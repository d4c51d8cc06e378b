import type { ButtonHTMLAttributes } from "react";
import { cx } from "./cx";

const focusRing = "focus:outline-none focus-visible:ring-3 focus-visible:ring-brand-500/20";

const buttonBase =
  "inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-lg px-4 py-2.5 text-sm font-medium " +
  "transition-colors disabled:cursor-not-allowed disabled:opacity-60 " +
  focusRing;

const buttonVariants = {
  primary:
    "bg-brand-500 text-white shadow-theme-xs hover:bg-brand-600 disabled:bg-brand-300 dark:disabled:bg-brand-500/50",
  secondary:
    "bg-white text-gray-700 ring-1 ring-inset ring-gray-300 hover:bg-gray-50 " +
    "dark:bg-gray-800 dark:text-gray-400 dark:ring-gray-700 dark:hover:bg-white/[0.03]",
  danger:
    "bg-white text-error-600 ring-1 ring-inset ring-error-200 hover:bg-error-50 " +
    "dark:bg-gray-800 dark:text-error-500 dark:ring-error-500/30 dark:hover:bg-error-500/10",
  ghost: "bg-transparent text-gray-700 hover:bg-gray-100 dark:text-gray-400 dark:hover:bg-white/5",
} as const;

export type ButtonVariant = keyof typeof buttonVariants;

export const primaryLinkClass = cx(buttonBase, buttonVariants.primary);
export const secondaryLinkClass = cx(buttonBase, buttonVariants.secondary);
// The quiet link above a page's title that leads back to the list it was opened from.
export const backLinkClass = "text-sm text-gray-500 hover:text-gray-700 dark:text-gray-400 dark:hover:text-gray-300";

export function Spinner({ className }: { className?: string }) {
  return (
    <span
      aria-hidden="true"
      className={cx(
        "inline-block size-4 shrink-0 animate-spin rounded-full border-2 border-current border-r-transparent [animation-duration:1s]",
        className,
      )}
    />
  );
}

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  pending?: boolean;
}

export function Button({ variant = "primary", pending = false, disabled, className, children, ...rest }: ButtonProps) {
  return (
    <button
      {...rest}
      disabled={disabled || pending}
      className={cx(buttonBase, buttonVariants[variant], className)}
    >
      {pending && <Spinner />}
      {children}
    </button>
  );
}

// A button beside a row's fields that shows one symbol: its label names it and is its tooltip.
export function SymbolButton({ label, symbol, ...rest }: Omit<ButtonProps, "children" | "title"> & { label: string; symbol: string }) {
  return (
    <Button type="button" className="h-11" aria-label={label} title={label} {...rest}>
      <span aria-hidden="true">{symbol}</span>
    </Button>
  );
}
