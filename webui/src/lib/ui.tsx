import { useId, useState, type ButtonHTMLAttributes, type InputHTMLAttributes, type ReactNode, type TextareaHTMLAttributes } from "react";
import { useT } from "./i18n";
import { PlusIcon } from "./icons";

export function cx(...values: Array<string | false | null | undefined | 0>): string {
  return values.filter(Boolean).join(" ");
}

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

// Text fields, selects and text areas share this look; only the height differs.
const fieldClass =
  "w-full rounded-lg border border-gray-300 bg-transparent px-4 py-2.5 text-sm text-gray-800 shadow-theme-xs " +
  "placeholder:text-gray-400 focus:border-brand-300 focus:outline-none focus:ring-3 focus:ring-brand-500/20 " +
  "disabled:bg-gray-100 disabled:text-gray-500 " +
  "dark:border-gray-700 dark:text-white/90 dark:placeholder:text-white/30 dark:focus:border-brand-800 " +
  "dark:disabled:bg-gray-800 dark:disabled:text-gray-400";

export const inputClass = "h-11 " + fieldClass;

export const inputErrorClass =
  "border-error-500 focus:border-error-300 focus:ring-error-500/20 dark:border-error-500 dark:focus:border-error-800";

export const labelClass = "mb-1.5 block text-sm font-medium text-gray-700 dark:text-gray-400";

export const checkboxClass = "size-4 shrink-0 cursor-pointer rounded accent-brand-500";

export const cardClass =
  "rounded-2xl border border-gray-200 bg-white dark:border-gray-800 dark:bg-white/[0.03]";

export function FieldMessage({ error, hint, id }: { error?: ReactNode; hint?: ReactNode; id?: string }) {
  if (error) {
    return (
      <p id={id} className="mt-1.5 text-xs text-error-500">
        {error}
      </p>
    );
  }
  if (hint) {
    return (
      <p id={id} className="mt-1.5 text-xs text-gray-500 dark:text-gray-400">
        {hint}
      </p>
    );
  }
  return null;
}

interface FieldProps {
  label?: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  className?: string;
}

export type InputProps = FieldProps & Omit<InputHTMLAttributes<HTMLInputElement>, "className">;

export function Input({ label, hint, error, className, id, type, ...rest }: InputProps) {
  const t = useT();
  const generated = useId();
  const fieldId = id ?? generated;
  const messageId = `${fieldId}-message`;
  const [revealed, setRevealed] = useState(false);
  const isPassword = type === "password";
  return (
    <div className={className}>
      {label && (
        <label htmlFor={fieldId} className={labelClass}>
          {label}
        </label>
      )}
      <div className="relative">
        <input
          {...rest}
          id={fieldId}
          type={isPassword && revealed ? "text" : type}
          aria-invalid={error ? true : undefined}
          aria-describedby={error || hint ? messageId : undefined}
          className={cx(inputClass, !!error && inputErrorClass, isPassword && "pr-24")}
        />
        {isPassword && (
          <button
            type="button"
            tabIndex={-1}
            onClick={() => setRevealed((value) => !value)}
            className="absolute inset-y-0 right-0 flex items-center px-4 text-sm font-medium text-gray-500 hover:text-gray-700 dark:text-gray-400 dark:hover:text-gray-300"
          >
            {revealed ? t("common.hide") : t("common.show")}
          </button>
        )}
      </div>
      <FieldMessage id={messageId} error={error} hint={hint} />
    </div>
  );
}

export type TextAreaProps = FieldProps & Omit<TextareaHTMLAttributes<HTMLTextAreaElement>, "className">;

export function TextArea({ label, hint, error, className, id, rows = 8, ...rest }: TextAreaProps) {
  const generated = useId();
  const fieldId = id ?? generated;
  const messageId = `${fieldId}-message`;
  return (
    <div className={className}>
      {label && (
        <label htmlFor={fieldId} className={labelClass}>
          {label}
        </label>
      )}
      <textarea
        {...rest}
        id={fieldId}
        rows={rows}
        aria-invalid={error ? true : undefined}
        aria-describedby={error || hint ? messageId : undefined}
        className={cx(fieldClass, "resize-y", !!error && inputErrorClass)}
      />
      <FieldMessage id={messageId} error={error} hint={hint} />
    </div>
  );
}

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

export function PageHeader({ title, description, actions }: { title: ReactNode; description?: ReactNode; actions?: ReactNode }) {
  return (
    <div className="mb-6 flex flex-wrap items-start justify-between gap-4">
      <div className="min-w-0">
        <h1 className="text-xl font-semibold text-gray-800 dark:text-white/90">{title}</h1>
        {description && <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">{description}</p>}
      </div>
      {actions && <div className="flex flex-wrap items-center gap-3">{actions}</div>}
    </div>
  );
}

const avatarSizes = {
  xs: "size-5 text-[9px]",
  sm: "size-8 text-xs",
  md: "size-11 text-sm",
  lg: "size-20 text-2xl",
} as const;

export function initials(name: string): string {
  const letters = name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => Array.from(word)[0]?.toUpperCase() ?? "")
    .join("");
  return letters || "?";
}

export function Avatar({ name, image, size = "md" }: { name: string; image?: string | null; size?: keyof typeof avatarSizes }) {
  const classes = cx("inline-flex shrink-0 items-center justify-center overflow-hidden rounded-full", avatarSizes[size]);
  if (image) {
    return (
      <span className={classes}>
        <img src={image} alt="" crossOrigin="anonymous" className="size-full object-cover" />
      </span>
    );
  }
  return (
    <span className={cx(classes, "bg-brand-100 font-medium text-brand-500 dark:bg-brand-500/15 dark:text-brand-400")}>
      {initials(name)}
    </span>
  );
}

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
