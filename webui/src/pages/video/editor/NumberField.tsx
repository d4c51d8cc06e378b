import { useId, useState } from "react";
import { cx, ignoreEnter, inputClass, labelClass } from "../../../lib/ui";
import { numberFieldValue, shownNumber } from "./field-values";

export interface NumberFieldProps {
  label: string;
  value: number;
  onChange: (value: number) => void;
  min?: number;
  max?: number;
  step?: number;
  suffix?: string;
  className?: string;
}

// Every usable change is reported at once; while the field has the focus it keeps what the user
// types, so a clamped value does not jump under the cursor.
export function NumberField({ label, value, onChange, min, max, step = 0.1, suffix, className }: NumberFieldProps) {
  const id = useId();
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <div className={className}>
      <label htmlFor={id} className={labelClass}>
        {label}
      </label>
      <div className="relative">
        <input
          id={id}
          type="number"
          inputMode="decimal"
          step={step}
          min={min}
          max={max}
          value={draft ?? shownNumber(value)}
          onChange={(event) => {
            setDraft(event.target.value);
            const next = numberFieldValue(event.target.value, min, max);
            if (next !== null) onChange(next);
          }}
          onBlur={() => setDraft(null)}
          onKeyDown={ignoreEnter}
          className={cx(inputClass, "tabular-nums", suffix && "pr-10")}
        />
        {suffix && (
          <span className="pointer-events-none absolute inset-y-0 right-3 flex items-center text-sm text-gray-400">
            {suffix}
          </span>
        )}
      </div>
    </div>
  );
}
