// The backend's records as the video page and its steps read them.
import type { Channel } from "../../lib/channels";
import type { ChannelSettings, ElevenLabsKey } from "../../lib/elevenlabs";
import type { Video } from "../../lib/save-video";

export interface AudioRecord {
  id: string;
  videoId: string;
  name: string;
  type: string;
  size: number;
  duration: number | null;
  url: string;
  createdAt: string;
  source: "original" | "merged";
  mergedFrom: string[];
}

export interface ImageRecord {
  id: string;
  videoId: string;
  name: string;
  type: string;
  size: number;
  width: number | null;
  height: number | null;
  url: string;
  createdAt: string;
}

export interface EditLoaderData {
  channel: Channel;
  video: Video;
  audio: AudioRecord[];
  images: ImageRecord[];
  elevenLabsKeys: ElevenLabsKey[];
  channelSettings: ChannelSettings;
}
