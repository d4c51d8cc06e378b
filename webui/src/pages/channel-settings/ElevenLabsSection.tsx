import { useEffect, useId, useRef, useState } from "react";
import { Link } from "react-router";
import {
  fetchElevenLabsAccount,
  fetchElevenLabsModels,
  fetchElevenLabsVoices,
  pickModel,
  pickVoice,
  type ElevenLabsAccount,
  type ElevenLabsKey,
  type ElevenLabsModel,
  type ElevenLabsVoice,
  type VoiceSettings,
} from "../../lib/elevenlabs";
import { useT } from "../../lib/i18n";
import { Alert, Button, CollapsibleSection, inputClass, labelClass, secondaryLinkClass } from "../../lib/ui";
import { AccountSummary } from "./AccountSummary";
import { ModelPicker } from "./ModelPicker";
import { effectiveKey, isKnownKey } from "./voice-settings";
import { VoicePicker } from "./VoicePicker";
import { VoiceSliders } from "./VoiceSliders";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function ElevenLabsSection({
  keys,
  value,
  onChange,
}: {
  keys: readonly ElevenLabsKey[];
  value: VoiceSettings;
  onChange: (settings: VoiceSettings) => void;
}) {
  const t = useT();
  const keySelectId = useId();
  const [opened, setOpened] = useState(false);
  const [loading, setLoading] = useState(false);
  const [account, setAccount] = useState<ElevenLabsAccount | null>(null);
  const [accountError, setAccountError] = useState("");
  const [voices, setVoices] = useState<ElevenLabsVoice[] | null>(null);
  const [voicesError, setVoicesError] = useState("");
  const [models, setModels] = useState<ElevenLabsModel[] | null>(null);
  const [modelsError, setModelsError] = useState("");
  const key = effectiveKey(value, keys);

  // Several updates of one load build on each other, so the newest settings live here too.
  const latest = useRef(value);
  useEffect(() => {
    latest.current = value;
  }, [value]);
  const update = (patch: Partial<VoiceSettings>) => {
    const next = { ...latest.current, keyId: effectiveKey(latest.current, keys), ...patch };
    latest.current = next;
    onChange(next);
  };

  // Only the newest load may change the section: the answers of an older one (another key, a
  // load the key change or leaving the page cut short) are dropped, its end included.
  const loadCount = useRef(0);
  const load = async (keyId: string) => {
    const id = ++loadCount.current;
    const current = () => loadCount.current === id;
    setLoading(true);
    setAccount(null);
    setAccountError("");
    setVoices(null);
    setVoicesError("");
    setModels(null);
    setModelsError("");
    // A result or failure of this load is applied only while it is the newest one.
    const settle = <T,>(query: Promise<T>, onValue: (value: T) => void, onError: (message: string) => void) =>
      query.then(
        (value) => current() && onValue(value),
        (error: unknown) => current() && onError(messageOf(error)),
      );
    // The list's pick is stored with its name when it differs from what the settings hold.
    const keep = (picked: { id: string; name: string } | undefined, id: "voiceId" | "modelId", name: "voiceName" | "modelName") => {
      if (picked && (picked.id !== latest.current[id] || picked.name !== latest.current[name])) {
        update({ [id]: picked.id, [name]: picked.name });
      }
    };
    await Promise.allSettled([
      settle(fetchElevenLabsAccount(keyId), setAccount, setAccountError),
      settle(
        fetchElevenLabsVoices(keyId),
        (list) => {
          setVoices(list);
          keep(pickVoice(list, latest.current.voiceId), "voiceId", "voiceName");
        },
        setVoicesError,
      ),
      settle(
        fetchElevenLabsModels(keyId),
        (list) => {
          setModels(list);
          keep(pickModel(list, latest.current.modelId), "modelId", "modelName");
        },
        setModelsError,
      ),
    ]);
    if (current()) setLoading(false);
  };

  // Leaving the page drops whatever is still on its way.
  useEffect(
    () => () => {
      loadCount.current += 1;
    },
    [],
  );

  // Nothing is asked before the section is first opened; after that, every key chosen loads.
  const open = () => {
    if (opened) return;
    setOpened(true);
    if (key) void load(key);
  };
  const chooseKey = (keyId: string) => {
    update({ keyId });
    if (opened && keyId && keyId !== key) void load(keyId);
  };

  return (
    <CollapsibleSection title={t("elevenLabs.title")} description={t("elevenLabs.description")} onToggle={open}>
      {keys.length === 0 ? (
        <div className="space-y-3">
          <p className="text-sm text-gray-500 dark:text-gray-400">{t("elevenLabs.noKeys")}</p>
          <Link to="/settings" className={secondaryLinkClass}>
            {t("elevenLabs.toSettings")}
          </Link>
        </div>
      ) : (
        <div className="space-y-4">
          <div className="flex items-end gap-3">
            <div className="min-w-0 flex-1">
              <label htmlFor={keySelectId} className={labelClass}>
                {t("elevenLabs.key")}
              </label>
              <select
                id={keySelectId}
                value={key}
                onChange={(event) => chooseKey(event.target.value)}
                className={inputClass}
              >
                {!isKnownKey(value.keyId, keys) && <option value="" />}
                {keys.map((entry) => (
                  <option key={entry.id} value={entry.id}>
                    {entry.name} · …{entry.key.slice(-4)}
                  </option>
                ))}
              </select>
            </div>
            <Button
              type="button"
              variant="secondary"
              className="h-11"
              pending={loading}
              disabled={!key}
              onClick={() => void load(key)}
            >
              {loading ? t("elevenLabs.checking") : t("elevenLabs.check")}
            </Button>
          </div>
          <Alert tone="error">{accountError}</Alert>
          {account && <AccountSummary account={account} />}
          <Alert tone="error">{voicesError}</Alert>
          {voices && <VoicePicker voices={voices} value={value.voiceId} onChange={update} />}
          {voices?.some((voice) => voice.id === value.voiceId) && <VoiceSliders value={value} onChange={update} />}
          <Alert tone="error">{modelsError}</Alert>
          {models && <ModelPicker models={models} value={value.modelId} onChange={update} />}
          <p className="text-xs text-gray-500 dark:text-gray-400">{t("elevenLabs.comingSoon")}</p>
        </div>
      )}
    </CollapsibleSection>
  );
}
