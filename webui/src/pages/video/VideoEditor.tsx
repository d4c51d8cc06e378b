import {
  useLoaderData,
  type ActionFunctionArgs,
  type LoaderFunctionArgs,
  type ShouldRevalidateFunctionArgs,
} from "react-router";
import { API, api, ApiError, toActionError, type ActionError } from "../../lib/api";
import { t } from "../../lib/i18n";
import { channelApiUrl, videoApiUrl } from "./addresses";
import type { AudioRecord, ChannelRecord, ChannelSettings, EditLoaderData, ImageRecord, VideoRecord } from "./records";
import { VideoPage } from "./VideoPage";

export type SaveResult = { saved: true } | ActionError;

export async function editLoader({ params, request }: LoaderFunctionArgs): Promise<EditLoaderData> {
  const channelId = params.channelId ?? "";
  const video = videoApiUrl(channelId, params.id ?? "");
  const [channel, videoRecord, audio, images, settings, channelSettings] = await Promise.all([
    api<ChannelRecord>(channelApiUrl(channelId), { request }),
    api<VideoRecord>(video, { request }),
    api<AudioRecord[]>(video + "/audio", { request }),
    api<ImageRecord[]>(video + "/images", { request }),
    api<{ elevenLabsKeys?: EditLoaderData["elevenLabsKeys"] }>(API + "/settings", { request }),
    api<ChannelSettings>(channelApiUrl(channelId) + "/settings", { request }),
  ]);
  return {
    channel,
    video: videoRecord,
    audio,
    images,
    elevenLabsKeys: settings.elevenLabsKeys ?? [],
    channelSettings,
  };
}

export async function editAction({ params, request }: ActionFunctionArgs): Promise<SaveResult> {
  const url = videoApiUrl(params.channelId ?? "", params.id ?? "");
  try {
    const form = await request.formData();
    const thumbnail = form.get("thumbnail");
    if (thumbnail instanceof File && thumbnail.size === 0) form.delete("thumbnail");
    await api(url, { method: "PATCH", body: form, request });
    return { saved: true };
  } catch (error) {
    if (error instanceof ApiError) return toActionError(error);
    // The backend could not be reached: the page and its typing stay, with a message.
    return { error: t("common.appError") };
  }
}

export const isFailedSave = (result: unknown): result is ActionError =>
  typeof result === "object" && result !== null && "error" in result;

export function shouldRevalidate({
  currentUrl,
  nextUrl,
  formMethod,
  actionResult,
  defaultShouldRevalidate,
}: ShouldRevalidateFunctionArgs): boolean {
  if (!formMethod && currentUrl.pathname === nextUrl.pathname) return false;
  // A refused or unsent save stored nothing; reloading could only fail the page as well.
  if (formMethod && isFailedSave(actionResult)) return false;
  return defaultShouldRevalidate;
}

export function EditVideoPage() {
  const data = useLoaderData() as EditLoaderData;
  return <VideoPage key={data.video.id} data={data} />;
}
