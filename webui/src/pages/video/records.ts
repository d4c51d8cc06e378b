// The backend's records as the video page and its steps read them.

export interface ChannelRecord {
  id: string;
  name: string;
}

export interface VideoRecord {
  id: string;
  title: string;
  script: string;
  transcript: string;
  generationResult: string;
  createdAt: string;
  updatedAt: string;
  uploaded: boolean;
  uploadedAt: string | null;
  thumbnailUrl: string | null;
}

export interface AudioRecord {
  id: string;
  videoId?: string;
  name: string;
  type?: string;
  size: number;
  duration: number | null;
  url: string;
  createdAt?: string;
  source: "original" | "merged";
  mergedFrom?: string[];
}

export interface ImageRecord {
  id: string;
  videoId?: string;
  name: string;
  type: string;
  size: number;
  width: number | null;
  height: number | null;
  url: string;
  createdAt: string;
}

export interface ElevenLabsKey {
  id: string;
  name: string;
  key: string;
}

export interface VoiceSettings {
  keyId: string;
  voiceId: string;
  voiceName: string;
  modelId: string;
  modelName: string;
  stability: number;
  similarity: number;
}

export interface ScenesPrompt {
  id: string;
  name: string;
  prompt: string;
}

export interface ChannelSettings {
  days: number | null;
  elevenLabs: VoiceSettings | null;
  scenesGenerationPrompts: ScenesPrompt[];
}

export interface EditLoaderData {
  channel: ChannelRecord;
  video: VideoRecord;
  audio: AudioRecord[];
  images: ImageRecord[];
  elevenLabsKeys: ElevenLabsKey[];
  channelSettings: ChannelSettings;
}
