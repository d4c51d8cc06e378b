import { useEffect, useId, useRef, useState } from "react";
import type { ElevenLabsVoice } from "../../lib/elevenlabs";
import { useT } from "../../lib/i18n";
import { Button, inputClass, labelClass } from "../../lib/ui";

const voiceGroups = [
  { id: "own", holds: (category: string | null) => category !== "premade" && category !== "shared" },
  { id: "shared", holds: (category: string | null) => category === "shared" },
  { id: "premade", holds: (category: string | null) => category === "premade" },
] as const;

export function VoicePicker({
  voices,
  value,
  onChange,
}: {
  voices: readonly ElevenLabsVoice[];
  value: string;
  onChange: (voice: { voiceId: string; voiceName: string }) => void;
}) {
  const t = useT();
  const selectId = useId();
  const audioRef = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);
  const chosen = voices.find((voice) => voice.id === value);
  const previewUrl = chosen?.previewUrl ?? "";

  // A new voice stops the old sample; its own sample is fetched only when played.
  useEffect(() => {
    const audio = audioRef.current;
    if (!audio) return;
    audio.pause();
    audio.removeAttribute("src");
    setPlaying(false);
  }, [previewUrl]);

  if (voices.length === 0) return <p className="text-sm text-gray-500 dark:text-gray-400">{t("elevenLabs.noVoices")}</p>;

  const togglePreview = () => {
    const audio = audioRef.current;
    if (!audio || !previewUrl) return;
    if (playing) {
      audio.pause();
      audio.currentTime = 0;
      return;
    }
    if (audio.getAttribute("src") !== previewUrl) audio.src = previewUrl;
    audio.play().catch(() => setPlaying(false));
  };

  const details = chosen ? [chosen.gender, chosen.age, chosen.accent, chosen.description].filter(Boolean).join(" · ") : "";
  return (
    <div>
      <label htmlFor={selectId} className={labelClass}>
        {t("elevenLabs.voice")}
      </label>
      <div className="flex gap-3">
        <select
          id={selectId}
          value={value}
          onChange={(event) => {
            const voice = voices.find((entry) => entry.id === event.target.value);
            onChange({ voiceId: event.target.value, voiceName: voice?.name ?? "" });
          }}
          className={inputClass + " min-w-0 flex-1"}
        >
          {voiceGroups.map((group) => {
            const members = voices.filter((voice) => group.holds(voice.category));
            if (members.length === 0) return null;
            return (
              <optgroup key={group.id} label={t(`elevenLabs.voiceGroup.${group.id}`)}>
                {members.map((voice) => (
                  <option key={voice.id} value={voice.id}>
                    {voice.name}
                  </option>
                ))}
              </optgroup>
            );
          })}
        </select>
        <Button type="button" variant="secondary" className="h-11" disabled={!previewUrl} onClick={togglePreview}>
          {playing ? t("elevenLabs.stopPreview") : t("elevenLabs.preview")}
        </Button>
        <audio
          ref={audioRef}
          preload="none"
          hidden
          onPlay={() => setPlaying(true)}
          onPause={() => setPlaying(false)}
          onEnded={() => setPlaying(false)}
        />
      </div>
      {details && <p className="mt-1.5 text-xs text-gray-500 dark:text-gray-400">{details}</p>}
    </div>
  );
}
