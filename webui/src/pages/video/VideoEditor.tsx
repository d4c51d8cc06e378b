import {
  useLoaderData,
  type ActionFunctionArgs,
  type LoaderFunctionArgs,
  type ShouldRevalidateFunctionArgs,
} from "react-router";
import { api } from "../../lib/api";
import { channelApiUrl, type Channel } from "../../lib/channels";
import { loadChannelSettings, loadElevenLabsKeys } from "../../lib/elevenlabs";
import { t } from "../../lib/i18n";
import { submitVideoForm, type Video } from "../../lib/save-video";
import { videoApiUrl } from "./addresses";
import type { AudioRecord, EditLoaderData, ImageRecord } from "./records";
import type { SaveResult } from "./page-state";
import { VideoPage } from "./VideoPage";


export async function editLoader({ params, request }: LoaderFunctionArgs): Promise<EditLoaderData> {
  const channelId = params.channelId ?? "";
  const video = videoApiUrl(channelId, params.id ?? "");
  const [channel, videoRecord, audio, images, elevenLabsKeys, channelSettings] = await Promise.all([
    api<Channel>(channelApiUrl(channelId), { request }),
    api<Video>(video, { request }),
    api<AudioRecord[]>(video + "/audio", { request }),
    api<ImageRecord[]>(video + "/images", { request }),
    loadElevenLabsKeys(request),
    loadChannelSettings(channelId, request),
  ]);
  return { channel, video: videoRecord, audio, images, elevenLabsKeys, channelSettings };
}

export async function editAction({ params, request }: ActionFunctionArgs): Promise<SaveResult> {
  try {
    return (await submitVideoForm(request, videoApiUrl(params.channelId ?? "", params.id ?? ""), "PATCH")) ?? { saved: true };
  } catch {
    // submitVideoForm answers every refusal: this is a save that never reached the backend.
    // The page and its typing stay, with a message.
    return { error: t("common.appError") };
  }
}

const isFailedSave = (result: unknown): boolean =>
  typeof result === "object" && result !== null && "error" in result;

export function shouldRevalidate({
  currentUrl,
  nextUrl,
  formMethod,
  actionResult,
  defaultShouldRevalidate,
}: ShouldRevalidateFunctionArgs): boolean {
  if (!formMethod && currentUrl.pathname === nextUrl.pathname) return false;
  // A refused or unsent save stored nothing; a reload could only fail the page as well.
  if (formMethod && isFailedSave(actionResult)) return false;
  return defaultShouldRevalidate;
}

export function EditVideoPage() {
  const data = useLoaderData() as EditLoaderData;
  return <VideoPage key={data.video.id} data={data} />;
}
