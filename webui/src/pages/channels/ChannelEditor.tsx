import {
  Form,
  Link,
  redirect,
  useActionData,
  useLoaderData,
  useNavigation,
  type ActionFunctionArgs,
  type LoaderFunctionArgs,
} from "react-router";
import { api, API, ApiError, toActionError, type ActionError } from "../../lib/api";
import { fieldErrorOf, formErrorOf } from "../../lib/form-errors";
import { channelApiUrl, formatDateTime, type Channel } from "../../lib/channels";
import { useT } from "../../lib/i18n";
import { submittedForm, useFormSubmitHandler } from "../../lib/submitted-form";
import { Alert, backLinkClass, Button, checkboxClass, ImageField, Input, RequiredMark, secondaryLinkClass } from "../../lib/ui";

export function editLoader({ params, request }: LoaderFunctionArgs): Promise<Channel> {
  return api<Channel>(channelApiUrl(params.id ?? ""), { request });
}

export async function submitChannelForm(request: Request, address: string, method: "POST" | "PATCH") {
  const form = await submittedForm(request);
  const image = form.get("image");
  if (image instanceof File && image.size === 0) form.delete("image");
  // An unticked box sends nothing; the backend is told either way.
  if (method === "PATCH") form.set("visible", form.get("visible") === "on" ? "1" : "0");
  try {
    await api(address, { method, body: form, request });
  } catch (error) {
    if (error instanceof ApiError) return toActionError(error);
    throw error;
  }
  return redirect("/channels");
}

export function createAction({ request }: ActionFunctionArgs) {
  return submitChannelForm(request, API + "/channels", "POST");
}

export function editAction({ request, params }: ActionFunctionArgs) {
  return submitChannelForm(request, channelApiUrl(params.id ?? ""), "PATCH");
}

export function ChannelNameField({ name, error }: { name?: string; error?: string }) {
  const t = useT();
  return (
    <Input
      label={
        <>
          {t("channels.name")}
          <RequiredMark />
        </>
      }
      name="name"
      defaultValue={name}
      maxLength={100}
      required
      autoFocus
      error={error}
    />
  );
}

export function EditChannelPage() {
  const t = useT();
  const channel = useLoaderData<Channel>();
  return <ChannelForm key={channel.id} title={t("channels.editTitle")} submitLabel={t("common.saveChanges")} channel={channel} />;
}

function ChannelForm({ title, submitLabel, channel }: { title: string; submitLabel: string; channel: Channel }) {
  const t = useT();
  const result = useActionData<ActionError>();
  const navigation = useNavigation();
  const fieldError = fieldErrorOf(result);
  const onSubmit = useFormSubmitHandler();
  return (
    <div className="mx-auto max-w-xl">
      <Link to="/channels" className={backLinkClass}>
        {t("common.backToChannels")}
      </Link>
      <h1 className="mt-2 text-xl font-semibold text-gray-800 dark:text-white/90">{title}</h1>
      <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">
        {t("common.added", { date: formatDateTime(channel.createdAt) })}
      </p>
      <Form
        method="post"
        encType="multipart/form-data"
        onSubmit={onSubmit}
        className="mt-6 space-y-5 rounded-2xl border border-gray-200 bg-white p-6 dark:border-gray-800 dark:bg-white/[0.03]"
      >
        <Alert tone="error">{formErrorOf(result, ["name", "image"])}</Alert>
        <ChannelNameField name={channel.name} error={fieldError("name")} />
        <ImageField
          label={t("channels.image")}
          name="image"
          removeName="removeImage"
          initialUrl={channel.imageUrl}
          error={fieldError("image")}
        />
        <label className="flex cursor-pointer items-start gap-3">
          <input type="checkbox" name="visible" defaultChecked={channel.visible} className={checkboxClass + " mt-0.5"} />
          <span>
            <span className="block text-sm font-medium text-gray-700 dark:text-gray-400">{t("channels.visibility")}</span>
            <span className="mt-0.5 block text-xs text-gray-500 dark:text-gray-400">{t("channels.visibilityHint")}</span>
          </span>
        </label>
        <div className="flex justify-end gap-3">
          <Link to="/channels" className={secondaryLinkClass}>
            {t("common.cancel")}
          </Link>
          <Button type="submit" pending={navigation.state === "submitting"}>
            {submitLabel}
          </Button>
        </div>
      </Form>
    </div>
  );
}
