import { useState, type ReactNode } from "react";
import { Link } from "react-router";
import { api, ApiError } from "../../../lib/api";
import type { ElevenLabsKey, VoiceSettings } from "../../../lib/elevenlabs";
import { currentLocale, t, useT } from "../../../lib/i18n";
import { Alert, Button, CollapsibleSection, cx, secondaryLinkClass, useConfirm } from "../../../lib/ui";
import { channelSettingsPath } from "../addresses";
import type { AudioRecord } from "../records";
import type { StepMessage } from "./transcription-job";

export interface VoiceoverPanelProps {
  channelId: string;
  settings: VoiceSettings | null;
  keys: ElevenLabsKey[];
  audioApiUrl: string;
  getScript: () => string;
  onVoiced: (track: AudioRecord) => void;
}

const muted = "text-gray-400 dark:text-gray-500";

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-wrap gap-x-2 text-sm">
      <dt className="font-medium text-gray-700 dark:text-gray-300">{label}:</dt>
      <dd className="min-w-0 wrap-break-word text-gray-800 dark:text-white/90">{children}</dd>
    </div>
  );
}

function Summary({ settings, keyName }: { settings: VoiceSettings; keyName: string | null }) {
  const percent = (value: number) => Math.round(value * 100);
  return (
    <dl className="flex flex-col gap-1.5">
      <Row label={t("audio.elevenLabsSummary.key")}>
        {keyName ??
          (settings.keyId ? (
            <span className="text-warning-600 dark:text-orange-400">{t("audio.elevenLabsSummary.keyMissing")}</span>
          ) : (
            <span className={muted}>{t("audio.elevenLabsSummary.notChosen")}</span>
          ))}
      </Row>
      <Row label={t("audio.elevenLabsSummary.voice")}>
        {settings.voiceName ? (
          `${settings.voiceName} · ${t("audio.elevenLabsSummary.voiceSettings", {
            stability: percent(settings.stability),
            similarity: percent(settings.similarity),
          })}`
        ) : (
          <span className={muted}>{t("audio.elevenLabsSummary.notChosen")}</span>
        )}
      </Row>
      <Row label={t("audio.elevenLabsSummary.model")}>
        {settings.modelName || <span className={muted}>{t("audio.elevenLabsSummary.notChosen")}</span>}
      </Row>
    </dl>
  );
}

// The channel's ElevenLabs voice speaks the script; the backend uses the stored settings.
export function VoiceoverPanel({ channelId, settings, keys, audioApiUrl, getScript, onVoiced }: VoiceoverPanelProps) {
  useT();
  const confirm = useConfirm();
  const [running, setRunning] = useState(false);
  const [message, setMessage] = useState<StepMessage | null>(null);

  const key = settings ? keys.find((entry) => entry.id === settings.keyId) : undefined;
  const ready = !!settings && !!key && !!settings.voiceId && !!settings.modelId;
  const description = settings
    ? [settings.voiceName, settings.modelName].filter(Boolean).join(" · ") || t("audio.elevenLabsSummary.notChosen")
    : t("audio.elevenLabsSummary.notConfigured");

  const start = async () => {
    setMessage(null);
    const script = getScript().trim();
    if (!script) {
      setMessage({ tone: "error", text: t("audio.voiceover.noScript") });
      return;
    }
    const question = t("audio.voiceover.confirm", {
      voice: settings?.voiceName ?? "",
      count: new Intl.NumberFormat(currentLocale()).format(script.length),
    });
    if (!(await confirm(question))) return;
    setRunning(true);
    try {
      const track = await api<AudioRecord>(audioApiUrl + "/voiceover", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ script }),
      });
      onVoiced(track);
      setMessage({ tone: "success", text: t("audio.voiceover.done", { name: track.name }) });
    } catch (error) {
      setMessage({ tone: "error", text: error instanceof ApiError ? error.message : t("audio.voiceover.failed") });
    } finally {
      setRunning(false);
    }
  };

  const line = !ready ? "audio.voiceover.needSettings" : running ? "audio.voiceover.wait" : "audio.voiceover.hint";
  return (
    <div className="flex flex-col gap-3">
      <CollapsibleSection title={t("audio.elevenLabsSummary.title")} description={description}>
        <div className="flex flex-col gap-3">
          {settings ? (
            <Summary settings={settings} keyName={key?.name ?? null} />
          ) : (
            <p className="text-sm text-gray-700 dark:text-gray-300">{t("audio.elevenLabsSummary.notConfigured")}</p>
          )}
          <p className="text-sm text-gray-500 dark:text-gray-400">{t("audio.elevenLabsSummary.howTo")}</p>
          <div>
            <Link to={channelSettingsPath(channelId)} className={secondaryLinkClass}>
              {t("audio.elevenLabsSummary.open")}
            </Link>
          </div>
        </div>
      </CollapsibleSection>
      {message && <Alert tone={message.tone}>{message.text}</Alert>}
      <div className="flex flex-wrap items-center justify-between gap-3">
        <p className={cx("min-w-0 flex-1 text-sm", ready ? "text-gray-500 dark:text-gray-400" : "text-warning-600 dark:text-orange-400")}>
          {t(line)}
        </p>
        <Button type="button" pending={running} disabled={!ready} onClick={() => void start()}>
          {t(running ? "audio.voiceover.running" : "audio.voiceover.start")}
        </Button>
      </div>
    </div>
  );
}
