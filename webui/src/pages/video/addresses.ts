import { API } from "../../lib/api";

// Identifiers are URL-safe already, but an address never trusts that.
export function channelApiUrl(channelId: string): string {
  return `${API}/channels/${encodeURIComponent(channelId)}`;
}

export function videoApiUrl(channelId: string, videoId: string): string {
  return `${channelApiUrl(channelId)}/videos/${encodeURIComponent(videoId)}`;
}

export function channelPagePath(channelId: string): string {
  return `/channels/${encodeURIComponent(channelId)}`;
}
