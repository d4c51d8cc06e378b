import { useId } from "react";
import { defaultVoiceSettings } from "../../lib/elevenlabs";
import { useT } from "../../lib/i18n";

export function VoiceSliders({
  value,
  onChange,
}: {
  value: { stability: number; similarity: number };
  onChange: (patch: { stability?: number; similarity?: number }) => void;
}) {
  const t = useT();
  const isDefault =
    value.stability === defaultVoiceSettings.stability && value.similarity === defaultVoiceSettings.similarity;
  return (
    <div className="space-y-4 rounded-xl bg-gray-50 p-4 dark:bg-white/[0.03]">
      <PercentSlider
        label={t("elevenLabs.stability")}
        hint={t("elevenLabs.stabilityHint")}
        value={value.stability}
        onChange={(stability) => onChange({ stability })}
      />
      <PercentSlider
        label={t("elevenLabs.similarity")}
        hint={t("elevenLabs.similarityHint")}
        value={value.similarity}
        onChange={(similarity) => onChange({ similarity })}
      />
      <div className="flex justify-end">
        <button
          type="button"
          disabled={isDefault}
          onClick={() => onChange({ ...defaultVoiceSettings })}
          className="text-xs font-medium text-brand-500 hover:text-brand-600 disabled:cursor-not-allowed disabled:opacity-50"
        >
          {t("elevenLabs.resetVoiceSettings")}
        </button>
      </div>
    </div>
  );
}

function PercentSlider({
  label,
  hint,
  value,
  onChange,
}: {
  label: string;
  hint: string;
  value: number;
  onChange: (value: number) => void;
}) {
  const id = useId();
  return (
    <div>
      <div className="flex items-center justify-between text-sm">
        <label htmlFor={id} className="font-medium text-gray-700 dark:text-gray-400">
          {label}
        </label>
        <span className="text-gray-500 tabular-nums dark:text-gray-400">{Math.round(value * 100)}%</span>
      </div>
      <input
        id={id}
        type="range"
        min={0}
        max={1}
        step={0.01}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
        className="mt-2 w-full accent-brand-500"
      />
      <p className="mt-1 text-xs text-gray-500 dark:text-gray-400">{hint}</p>
    </div>
  );
}
