import { useState } from "react";
import { cx, inputClass } from "../../../lib/ui";
import { formatTime } from "../../../scene/time-text";
import { timeFieldValue } from "./field-values";

export interface TimeFieldProps {
  label: string;
  value: number | null;
  duration: number;
  onCommit: (value: number) => void;
  className?: string;
}

// Keeps the typed text until the field loses the focus or Enter is pressed; a text that is no
// time gives the shown value back.
export function TimeField({ label, value, duration, onCommit, className }: TimeFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = value === null ? "" : formatTime(value);
  const commit = () => {
    if (draft === null) return;
    setDraft(null);
    const next = timeFieldValue(draft, duration);
    if (next !== null) onCommit(next);
  };
  return (
    <label className={cx("flex items-center gap-2 text-sm text-gray-700 dark:text-gray-400", className)}>
      <span>{label}</span>
      <span className="w-28">
        <input
          type="text"
          inputMode="decimal"
          placeholder="0:00.0"
          value={draft ?? shown}
          onChange={(event) => setDraft(event.target.value)}
          onBlur={commit}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            commit();
          }}
          className={cx(inputClass, "tabular-nums")}
        />
      </span>
    </label>
  );
}
