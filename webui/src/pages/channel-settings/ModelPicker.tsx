import { useId } from "react";
import type { ElevenLabsModel } from "../../lib/elevenlabs";
import { currentLocale, useT } from "../../lib/i18n";
import { inputClass, labelClass } from "../../lib/ui";

export function ModelPicker({
  models,
  value,
  onChange,
}: {
  models: readonly ElevenLabsModel[];
  value: string;
  onChange: (model: { modelId: string; modelName: string }) => void;
}) {
  const t = useT();
  const selectId = useId();
  if (models.length === 0) return <p className="text-sm text-gray-500 dark:text-gray-400">{t("elevenLabs.noModels")}</p>;
  const chosen = models.find((model) => model.id === value);
  const number = new Intl.NumberFormat(currentLocale());
  const info = chosen
    ? [
        chosen.languages.length > 0 && t("elevenLabs.modelLanguages", { count: chosen.languages.length }),
        chosen.maxCharacters !== null && t("elevenLabs.modelMaxChars", { count: number.format(chosen.maxCharacters) }),
        chosen.costFactor !== null &&
          chosen.costFactor !== 1 &&
          t("elevenLabs.modelCost", { factor: number.format(chosen.costFactor) }),
      ]
        .filter(Boolean)
        .join(" · ")
    : "";
  return (
    <div>
      <label htmlFor={selectId} className={labelClass}>
        {t("elevenLabs.model")}
      </label>
      <select
        id={selectId}
        value={value}
        onChange={(event) => {
          const model = models.find((entry) => entry.id === event.target.value);
          onChange({ modelId: event.target.value, modelName: model?.name ?? "" });
        }}
        className={inputClass}
      >
        {models.map((model) => (
          <option key={model.id} value={model.id}>
            {model.name}
          </option>
        ))}
      </select>
      {chosen?.description && <p className="mt-1.5 text-xs text-gray-500 dark:text-gray-400">{chosen.description}</p>}
      {info && (
        <p className="mt-1 text-xs text-gray-500 dark:text-gray-400" title={chosen?.languages.join(", ")}>
          {info}
        </p>
      )}
    </div>
  );
}
