import { useState, type ReactNode } from "react";
import { useT } from "../../../lib/i18n";
import { cardClass, checkboxClass, cx, ignoreEnter, inputClass, labelClass } from "../../../lib/ui";
import type { PlaybackClock } from "../../../scene/clock";
import {
  motionAmountRange,
  transitionDurationRange,
  transitionTypes,
  type Motion,
  type MotionMode,
  type SubtitleStyle,
  type Transitions,
} from "../../../scene/project";
import type { Subtitle } from "../../../scene/subtitles";
import { Segmented } from "./Segmented";
import { SubtitleList } from "./SubtitleList";

export interface EffectsPanelProps {
  subtitles: Subtitle[];
  subtitleStyle: SubtitleStyle;
  onSubtitleStyleChange: (fields: Partial<SubtitleStyle>) => void;
  transitions: Transitions;
  onTransitionsChange: (fields: Partial<Transitions>) => void;
  motion: Motion;
  onMotionChange: (fields: Partial<Motion>) => void;
  clock: PlaybackClock;
}

type Tab = "subtitles" | "transitions" | "motion";
const shownModes: MotionMode[] = ["alternate", "zoom-in", "zoom-out", "pan", "mixed"];

function Toggle({ label, checked, onChange }: { label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="flex items-center gap-2 text-sm font-medium text-gray-800 dark:text-white/90">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} className={checkboxClass} />
      {label}
    </label>
  );
}

function Slider({
  label,
  value,
  min,
  max,
  step,
  shown,
  disabled,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  shown: ReactNode;
  disabled?: boolean;
  onChange: (value: number) => void;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm text-gray-700 dark:text-gray-400">
      {label}
      <span className="flex items-center gap-3">
        <input
          type="range"
          min={min}
          max={max}
          step={step}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(Number(event.target.value))}
          className="min-w-0 flex-1 accent-brand-500"
        />
        <span className="w-14 text-right tabular-nums">{shown}</span>
      </span>
    </label>
  );
}

export function EffectsPanel(props: EffectsPanelProps) {
  const { subtitles, subtitleStyle, transitions, motion } = props;
  const t = useT();
  const [tab, setTab] = useState<Tab>("subtitles");
  const dot = <span aria-label={t("editor.enabled")} role="img" className="size-1.5 rounded-full bg-success-500" />;
  const group = (enabled: boolean) => cx("flex flex-col gap-3", !enabled && "opacity-50");
  const help = "text-xs text-gray-500 dark:text-gray-400";
  return (
    <section data-effects-panel="" className={cx(cardClass, "flex flex-col gap-4 p-4")}>
      <Segmented<Tab>
        value={tab}
        onChange={setTab}
        options={[
          {
            value: "subtitles",
            label: (
              <>
                {t("editor.tabSubtitles")}
                {subtitles.length > 0 && <span className="text-gray-400"> {subtitles.length}</span>}
              </>
            ),
          },
          { value: "transitions", label: <>{t("editor.tabTransitions")}{transitions.enabled && dot}</> },
          { value: "motion", label: <>{t("editor.tabMotion")}{motion.enabled && dot}</> },
        ]}
      />
      {tab === "subtitles" && (
        <div className="flex flex-col gap-3">
          <Toggle
            label={t("editor.showSubtitles")}
            checked={subtitleStyle.enabled}
            onChange={(enabled) => props.onSubtitleStyleChange({ enabled })}
          />
          {subtitles.length === 0 ? (
            <p className={help}>{t("editor.subtitlesEmpty")}</p>
          ) : (
            <>
              <Slider
                label={t("editor.subtitleSize")}
                value={subtitleStyle.fontSize}
                min={24}
                max={96}
                step={2}
                shown={subtitleStyle.fontSize}
                onChange={(fontSize) => props.onSubtitleStyleChange({ fontSize })}
              />
              <SubtitleList subtitles={subtitles} clock={props.clock} />
              <p className={help}>
                {t("editor.subtitlesHelpBefore")}
                <em>{t("editor.subtitlesHelpItalic")}</em>
                {t("editor.subtitlesHelpAfter")}
              </p>
            </>
          )}
        </div>
      )}
      {tab === "transitions" && (
        <div className="flex flex-col gap-3">
          <Toggle
            label={t("editor.transitionsToggle")}
            checked={transitions.enabled}
            onChange={(enabled) => props.onTransitionsChange({ enabled })}
          />
          <fieldset disabled={!transitions.enabled} className={group(transitions.enabled)}>
            {transitionTypes.map((type) => (
              <label key={type} className="flex gap-2 text-sm text-gray-800 dark:text-white/90">
                <input
                  type="radio"
                  name="editor-transition"
                  checked={transitions.type === type}
                  onChange={() => props.onTransitionsChange({ type })}
                  className="mt-0.5 accent-brand-500"
                />
                <span>
                  {t(`editor.transition.${type}`)}
                  <span className={cx("block", help)}>{t(`editor.transition.${type}Hint`)}</span>
                </span>
              </label>
            ))}
            <Slider
              label={t("editor.duration")}
              value={transitions.duration}
              min={transitionDurationRange.min}
              max={transitionDurationRange.max}
              step={0.1}
              shown={`${transitions.duration.toFixed(1)} ${t("common.seconds")}`}
              disabled={!transitions.enabled}
              onChange={(duration) => props.onTransitionsChange({ duration })}
            />
          </fieldset>
          <p className={help}>{t("editor.transitionsHelp")}</p>
        </div>
      )}
      {tab === "motion" && (
        <div className="flex flex-col gap-3">
          <Toggle label={t("editor.motionToggle")} checked={motion.enabled} onChange={(enabled) => props.onMotionChange({ enabled })} />
          <fieldset disabled={!motion.enabled} className={group(motion.enabled)}>
            <label className={labelClass}>
              {t("editor.motionMode")}
              <select
                value={motion.mode}
                onChange={(event) => props.onMotionChange({ mode: event.target.value as MotionMode })}
                onKeyDown={ignoreEnter}
                className={cx(inputClass, "mt-1.5 font-normal")}
              >
                {shownModes.map((mode) => (
                  <option key={mode} value={mode}>
                    {t(`editor.motion.${mode}`)}
                  </option>
                ))}
              </select>
            </label>
            <Slider
              label={t("editor.motionAmount")}
              value={motion.amount}
              min={motionAmountRange.min}
              max={motionAmountRange.max}
              step={0.01}
              shown={`${Math.round(motion.amount * 100)} %`}
              disabled={!motion.enabled}
              onChange={(amount) => props.onMotionChange({ amount })}
            />
            <Toggle label={t("editor.motionSmooth")} checked={motion.smooth} onChange={(smooth) => props.onMotionChange({ smooth })} />
          </fieldset>
          <p className={help}>{t("editor.motionHelp")}</p>
        </div>
      )}
    </section>
  );
}
