import { useId } from "react";
import { useT } from "../../../lib/i18n";
import { Button, cardClass, checkboxClass, cx, inputClass, labelClass } from "../../../lib/ui";
import { tracks, trackAccepts, type EditorClip, type EditorFile, type Fit, type TrackId } from "../../../scene/project";
import { ignoreEnter } from "../../../lib/ui";
import { NumberField } from "./NumberField";

export interface ClipPropertiesProps {
  clip: EditorClip;
  file: EditorFile | undefined;
  onChange: (fields: Partial<EditorClip>) => void;
  onDelete: () => void;
}

const percent = (value: number) => Math.round(value * 100);

function Select<T extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: { value: T; label: string }[];
  onChange: (value: T) => void;
}) {
  const id = useId();
  return (
    <div>
      <label htmlFor={id} className={labelClass}>
        {label}
      </label>
      <select
        id={id}
        value={value}
        onChange={(event) => onChange(event.target.value as T)}
        onKeyDown={ignoreEnter}
        className={inputClass}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}

export function ClipProperties({ clip, file, onChange, onDelete }: ClipPropertiesProps) {
  const t = useT();
  const textId = useId();
  const seconds = t("common.seconds");
  const name = clip.kind === "text" ? t("editor.kind.text") : (file?.name ?? t("editor.missingFile"));
  return (
    <section data-clip-properties="" className={cx(cardClass, "flex flex-col gap-4 p-4")}>
      <div className="flex items-start justify-between gap-3">
        <h3 className="min-w-0 truncate text-sm font-semibold text-gray-800 dark:text-white/90">
          <span className="text-gray-400">{t(`editor.kind.${clip.kind}`)}:</span> {name}
        </h3>
        <Button type="button" variant="danger" onClick={onDelete} className="shrink-0">
          {t("editor.removeClip")}
        </Button>
      </div>
      <div className="grid grid-cols-2 gap-3 xl:grid-cols-4">
        <NumberField label={t("editor.start")} value={clip.start} min={0} suffix={seconds} onChange={(start) => onChange({ start })} />
        <NumberField
          label={t("editor.duration")}
          value={clip.duration}
          min={0.2}
          suffix={seconds}
          onChange={(duration) => onChange({ duration })}
        />
        <Select<TrackId>
          label={t("editor.track_label")}
          value={clip.track}
          options={tracks.filter((track) => trackAccepts(track, clip.kind)).map((track) => ({ value: track, label: t(`editor.track.${track}`) }))}
          onChange={(track) => onChange({ track })}
        />
        {(clip.kind === "video" || clip.kind === "audio") && (
          <NumberField
            label={t("editor.volume")}
            value={percent(clip.volume)}
            min={0}
            max={100}
            step={5}
            suffix="%"
            onChange={(value) => onChange({ volume: value / 100 })}
          />
        )}
        {(clip.kind === "image" || clip.kind === "video") && (
          <>
            <Select<Fit>
              label={t("editor.fit")}
              value={clip.fit}
              options={[
                { value: "cover", label: t("editor.fitCover") },
                { value: "contain", label: t("editor.fitContain") },
              ]}
              onChange={(fit) => onChange({ fit })}
            />
            <NumberField
              label={t("editor.scale")}
              value={percent(clip.scale)}
              min={5}
              max={500}
              step={5}
              suffix="%"
              onChange={(value) => onChange({ scale: value / 100 })}
            />
          </>
        )}
        {clip.kind !== "audio" && (
          <>
            <NumberField label={t("editor.x")} value={percent(clip.x)} step={1} suffix="%" onChange={(value) => onChange({ x: value / 100 })} />
            <NumberField label={t("editor.y")} value={percent(clip.y)} step={1} suffix="%" onChange={(value) => onChange({ y: value / 100 })} />
          </>
        )}
        {clip.kind === "text" && (
          <>
            <NumberField
              label={t("editor.fontSize")}
              value={clip.fontSize}
              min={12}
              max={300}
              step={2}
              onChange={(fontSize) => onChange({ fontSize })}
            />
            <div>
              <span className={labelClass}>{t("editor.color")}</span>
              <input
                type="color"
                aria-label={t("editor.color")}
                value={clip.color}
                onChange={(event) => onChange({ color: event.target.value })}
                className="h-11 w-full cursor-pointer rounded-lg border border-gray-300 bg-transparent p-1 dark:border-gray-700"
              />
            </div>
            <label className="col-span-2 flex items-center gap-2 self-end pb-2 text-sm text-gray-700 dark:text-gray-400">
              <input
                type="checkbox"
                checked={clip.background}
                onChange={(event) => onChange({ background: event.target.checked })}
                className={checkboxClass}
              />
              {t("editor.textBackground")}
            </label>
          </>
        )}
      </div>
      {clip.kind === "text" && (
        <div>
          <label htmlFor={textId} className={labelClass}>
            {t("editor.text")}
          </label>
          <textarea
            id={textId}
            rows={2}
            value={clip.text}
            onChange={(event) => onChange({ text: event.target.value })}
            className={cx(inputClass, "h-auto resize-y")}
          />
        </div>
      )}
      {clip.kind !== "audio" && <p className="text-xs text-gray-500 dark:text-gray-400">{t("editor.dragInPreview")}</p>}
    </section>
  );
}
