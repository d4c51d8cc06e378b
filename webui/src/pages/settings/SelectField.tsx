import { useId } from "react";
import { ChevronDownIcon } from "../../lib/tailadmin-icons";
import { cx, FieldMessage, inputClass, inputErrorClass, labelClass } from "../../lib/ui";
import type { Option } from "./settings-options";

interface SelectFieldProps {
  label: string;
  // A select without a name is shown and never sent.
  name?: string;
  defaultValue: string;
  options: Option[];
  error?: string;
  disabled?: boolean;
}

// Not controlled: the user's choice stays until the page is left, across saves.
export function SelectField({ label, name, defaultValue, options, error, disabled }: SelectFieldProps) {
  const id = useId();
  return (
    <div className="min-w-0">
      <label htmlFor={id} className={labelClass}>
        {label}
      </label>
      <div className="relative">
        <select
          id={id}
          name={name}
          defaultValue={defaultValue}
          disabled={disabled}
          aria-invalid={error ? true : undefined}
          className={cx(
            inputClass,
            "appearance-none truncate pr-11 disabled:cursor-not-allowed disabled:opacity-60",
            !!error && inputErrorClass,
          )}
        >
          {options.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
        <ChevronDownIcon className="pointer-events-none absolute top-1/2 right-3.5 size-5 -translate-y-1/2 text-gray-500 dark:text-gray-400" />
      </div>
      <FieldMessage error={error} />
    </div>
  );
}
