import { channelApiUrl } from "../../lib/channels";

// Route parameters come decoded: an id holding "/" or ".." must not reach another address.
export function videoApiUrl(channelId: string, videoId: string): string {
  return `${channelApiUrl(channelId)}/videos/${encodeURIComponent(videoId)}`;
}

export function videoListPath(channelId: string): string {
  return `/channels/${encodeURIComponent(channelId)}/videos`;
}

export function channelSettingsPath(channelId: string): string {
  return `/channels/${encodeURIComponent(channelId)}/settings`;
}
