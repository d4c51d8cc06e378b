import { useState } from "react";
import {
  Form,
  useActionData,
  useLoaderData,
  useNavigation,
  useSearchParams,
  type ActionFunctionArgs,
  type LoaderFunctionArgs,
} from "react-router";
import { api, API, toActionError, type ActionError } from "../../lib/api";
import { chooseFolder } from "../../lib/host";
import { useT } from "../../lib/i18n";
import { submittedForm } from "../../lib/submitted-form";
import { Alert, Button, cardClass, Input, PageHeader } from "../../lib/ui";
import { ElevenLabsKeyList, type ElevenLabsKey } from "./ElevenLabsKeyList";
import { ImageGenerationSection } from "./ImageGenerationSection";
import { LegalSection } from "./LegalSection";
import { SelectField } from "./SelectField";
import { languageOptions, modelOptions } from "./settings-options";

export interface Settings {
  baseFolder: string;
  whisperModel: string;
  whisperLanguage: string;
  language: string;
  elevenLabsKeys?: ElevenLabsKey[];
  eulaAccepted: boolean;
  eulaVersion: string;
}

type ActionResult = { saved: true } | ActionError;

const FIELDS = ["baseFolder", "whisperModel", "whisperLanguage", "elevenLabsKeys"];

export function loader({ request }: LoaderFunctionArgs) {
  return api<Settings>(API + "/settings", { request });
}

export async function action({ request }: ActionFunctionArgs): Promise<ActionResult> {
  const form = await submittedForm(request);
  const text = (name: string) => String(form.get(name) ?? "");
  const update = {
    baseFolder: text("baseFolder"),
    whisperModel: text("whisperModel"),
    whisperLanguage: text("whisperLanguage"),
    elevenLabsKeys: JSON.parse(String(form.get("elevenLabsKeys") ?? "[]")) as ElevenLabsKey[],
  };
  try {
    await api(API + "/settings", {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(update),
      request,
    });
    return { saved: true };
  } catch (error) {
    return toActionError(error);
  }
}

export function SettingsPage() {
  const t = useT();
  const settings = useLoaderData<Settings>();
  const result = useActionData<ActionResult>();
  const navigation = useNavigation();
  const [searchParams] = useSearchParams();
  const submitting = navigation.formData !== undefined;

  const failure = result && "error" in result ? result : undefined;
  const fieldError = (name: string) => (failure?.field === name ? failure.error : undefined);
  // A refusal of a field this page does not show still reaches the user.
  const generalError = failure && !FIELDS.includes(failure.field ?? "") ? failure.error : undefined;
  const keys = settings.elevenLabsKeys ?? [];

  return (
    <>
      <PageHeader title={t("nav.settings")} description={t("settings.description")} />
      <Form method="post" className={cardClass}>
        <div className="space-y-5 p-6">
          {searchParams.get("missing") && !result && <Alert tone="info">{t("settings.missingFolder")}</Alert>}
          <Alert>{generalError}</Alert>
          {result && "saved" in result && !submitting && <Alert tone="success">{t("settings.saved")}</Alert>}
          <FolderRow initial={settings.baseFolder} error={fieldError("baseFolder")} />
          <div className="grid gap-5 sm:grid-cols-2">
            <SelectField
              label={t("settings.whisperModel")}
              name="whisperModel"
              defaultValue={settings.whisperModel}
              options={modelOptions(t)}
              error={fieldError("whisperModel")}
            />
            <SelectField
              label={t("settings.whisperLanguage")}
              name="whisperLanguage"
              defaultValue={settings.whisperLanguage}
              options={languageOptions(t, settings.whisperLanguage)}
              error={fieldError("whisperLanguage")}
            />
          </div>
          <p className="-mt-2 text-xs text-gray-500 dark:text-gray-400">{t("settings.whisperNote")}</p>
          <ElevenLabsKeyList
            key={keys.map((key) => key.id).join(",")}
            initial={keys}
            error={fieldError("elevenLabsKeys")}
          />
          <ImageGenerationSection />
          <LegalSection />
        </div>
        <div className="flex justify-end rounded-b-2xl border-t border-gray-200 bg-gray-50 px-6 py-4 dark:border-gray-800 dark:bg-white/[0.02]">
          <Button type="submit" pending={submitting}>
            {t("common.save")}
          </Button>
        </div>
      </Form>
    </>
  );
}

function FolderRow({ initial, error }: { initial: string; error?: string }) {
  const t = useT();
  const [folder, setFolder] = useState(initial);
  const choose = async () => {
    const chosen = await chooseFolder(t("settings.baseFolder"), folder || undefined);
    if (chosen) setFolder(chosen);
  };
  return (
    <div className="flex items-start gap-3">
      <Input
        className="min-w-0 flex-1"
        label={t("settings.baseFolder")}
        name="baseFolder"
        value={folder}
        onChange={(event) => setFolder(event.target.value)}
        placeholder={t("settings.baseFolderPlaceholder")}
        hint={t("settings.baseFolderHint")}
        error={error}
      />
      <Button type="button" variant="secondary" className="mt-6.5 h-11 shrink-0" onClick={choose}>
        {t("settings.choose")}
      </Button>
    </div>
  );
}
