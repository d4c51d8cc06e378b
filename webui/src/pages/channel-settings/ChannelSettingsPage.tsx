import { useState } from "react";
import {
  Form,
  Link,
  useActionData,
  useLoaderData,
  useNavigation,
  type ActionFunctionArgs,
  type LoaderFunctionArgs,
} from "react-router";
import { api, toActionError, type ActionError } from "../../lib/api";
import { channelApiUrl, type Channel } from "../../lib/channels";
import {
  channelSettingsUrl,
  loadChannelSettings,
  loadElevenLabsKeys,
  type ChannelSettings,
  type ElevenLabsKey,
} from "../../lib/elevenlabs";
import { useT } from "../../lib/i18n";
import { submittedForm } from "../../lib/submitted-form";
import { Alert, backLinkClass, Button, cardClass, cx, inputClass, inputErrorClass, labelClass, PageHeader, secondaryLinkClass } from "../../lib/ui";
import { ElevenLabsSection } from "./ElevenLabsSection";
import { ScenePromptList } from "./ScenePromptList";
import { initialVoiceSettings, voiceSettingsField } from "./voice-settings";

interface SettingsData {
  channel: Channel;
  settings: ChannelSettings;
  keys: ElevenLabsKey[];
}

export async function loader({ params, request }: LoaderFunctionArgs): Promise<SettingsData> {
  const id = params.id ?? "";
  const [channel, settings, keys] = await Promise.all([
    api<Channel>(channelApiUrl(id), { request }),
    loadChannelSettings(id, request),
    loadElevenLabsKeys(request),
  ]);
  return { channel, settings, keys };
}

const textOf = (value: FormDataEntryValue | null, fallback: string) => (typeof value === "string" ? value : fallback);

export async function action({ request, params }: ActionFunctionArgs): Promise<{ saved: true } | ActionError> {
  const form = await submittedForm(request);
  const update = {
    days: textOf(form.get("days"), ""),
    elevenLabs: JSON.parse(textOf(form.get("elevenLabs"), "null")) as unknown,
    scenesGenerationPrompts: JSON.parse(textOf(form.get("scenesGenerationPrompts"), "[]")) as unknown,
  };
  try {
    await api(channelSettingsUrl(params.id ?? ""), {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(update),
      request,
    });
  } catch (error) {
    return toActionError(error);
  }
  return { saved: true };
}

export function ChannelSettingsPage() {
  const t = useT();
  const { channel, settings, keys } = useLoaderData<SettingsData>();
  const result = useActionData<{ saved?: true } & Partial<ActionError>>();
  const navigation = useNavigation();
  // Computed once for this showing of the page: a save's reload keeps what the user chose.
  const [hadRecord] = useState(settings.elevenLabs !== null);
  const [voice, setVoice] = useState(() => initialVoiceSettings(settings.elevenLabs, keys));
  const submitting = navigation.state === "submitting";
  const daysRefused = result?.field === "days";

  return (
    <div className="mx-auto max-w-3xl">
      <Link to="/channels" className={backLinkClass}>
        {t("channelSettings.back")}
      </Link>
      <div className="mt-2">
        <PageHeader title={t("channelSettings.title", { name: channel.name })} description={t("channelSettings.description")} />
      </div>
      <Form method="post" className={cx(cardClass, "overflow-hidden")}>
        <input type="hidden" name="elevenLabs" value={voiceSettingsField(voice, hadRecord)} />
        <div className="space-y-5 p-6">
          <Alert tone="error">{result?.error}</Alert>
          {result?.saved && !submitting && <Alert tone="success">{t("channelSettings.saved")}</Alert>}
          <div>
            <label htmlFor="channel-days" className={labelClass}>
              {t("channelSettings.days")}
            </label>
            <input
              id="channel-days"
              type="number"
              name="days"
              min={1}
              max={365}
              step={1}
              inputMode="numeric"
              defaultValue={settings.days ?? ""}
              aria-invalid={daysRefused || undefined}
              aria-describedby="channel-days-hint"
              className={cx(inputClass, daysRefused && inputErrorClass)}
            />
            <p id="channel-days-hint" className="mt-1.5 text-xs text-gray-500 dark:text-gray-400">
              {t("channelSettings.daysHint")}
            </p>
          </div>
          <ElevenLabsSection keys={keys} value={voice} onChange={setVoice} />
          <ScenePromptList initial={settings.scenesGenerationPrompts} />
        </div>
        <div className="flex justify-end gap-3 border-t border-gray-200 bg-gray-50 px-6 py-4 dark:border-gray-800 dark:bg-white/[0.02]">
          <Link to="/channels" className={secondaryLinkClass}>
            {t("common.cancel")}
          </Link>
          <Button type="submit" pending={submitting}>
            {t("common.save")}
          </Button>
        </div>
      </Form>
    </div>
  );
}
