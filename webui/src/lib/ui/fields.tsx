import { useId, useState, type ComponentProps, type InputHTMLAttributes, type ReactNode } from "react";
import { useT } from "../i18n";
import { cx } from "./cx";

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

// The mark after a required field's label, a blank before it.
export function RequiredMark() {
  return <span className="text-error-500"> *</span>;
}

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

// The label above and the message below a control; the control gets the ids that link them.
function FieldFrame({
  label,
  hint,
  error,
  className,
  id,
  children,
}: FieldProps & { id?: string; children: (control: { id: string; describedBy?: string }) => ReactNode }) {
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
      {children({ id: fieldId, describedBy: error || hint ? messageId : undefined })}
      <FieldMessage id={messageId} error={error} hint={hint} />
    </div>
  );
}

export type InputProps = FieldProps & Omit<InputHTMLAttributes<HTMLInputElement>, "className">;

export function Input({ label, hint, error, className, id, type, ...rest }: InputProps) {
  const t = useT();
  const [revealed, setRevealed] = useState(false);
  const isPassword = type === "password";
  return (
    <FieldFrame label={label} hint={hint} error={error} className={className} id={id}>
      {(control) => (
        <div className="relative">
          <input
            {...rest}
            id={control.id}
            type={isPassword && revealed ? "text" : type}
            aria-invalid={error ? true : undefined}
            aria-describedby={control.describedBy}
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
      )}
    </FieldFrame>
  );
}

export type TextAreaProps = FieldProps & Omit<ComponentProps<"textarea">, "className">;

export function TextArea({ label, hint, error, className, id, rows = 8, ...rest }: TextAreaProps) {
  return (
    <FieldFrame label={label} hint={hint} error={error} className={className} id={id}>
      {(control) => (
        <textarea
          {...rest}
          id={control.id}
          rows={rows}
          aria-invalid={error ? true : undefined}
          aria-describedby={control.describedBy}
          className={cx(fieldClass, "resize-y", !!error && inputErrorClass)}
        />
      )}
    </FieldFrame>
  );
}
