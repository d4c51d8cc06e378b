import { api, API } from "./api";
import { channelApiUrl } from "./channels";
import { errorAnswer } from "./error-answer";
import { t } from "./i18n";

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

export interface ScenePrompt {
  id: string;
  name: string;
  prompt: string;
}

export interface ChannelSettings {
  days: number | null;
  elevenLabs: VoiceSettings | null;
  scenesGenerationPrompts: ScenePrompt[];
}

export interface ElevenLabsAccount {
  tier: string;
  characterCount: number | null;
  characterLimit: number | null;
  nextResetUnix: number | null;
}

export interface ElevenLabsVoice {
  id: string;
  name: string;
  category: string | null;
  gender: string | null;
  age: string | null;
  accent: string | null;
  description: string | null;
  previewUrl: string | null;
}

export interface ElevenLabsModel {
  id: string;
  name: string;
  description: string | null;
  languages: string[];
  maxCharacters: number | null;
  costFactor: number | null;
}

export const defaultModelId = "eleven_multilingual_v2";
export const defaultVoiceSettings = { stability: 0.5, similarity: 0.75 } as const;
export const scenePromptMax = 20_000;
export const scenePromptRowsMax = 50;

export async function loadElevenLabsKeys(request?: Request): Promise<ElevenLabsKey[]> {
  const settings = await api<{ elevenLabsKeys?: ElevenLabsKey[] }>(API + "/settings", { request });
  return settings.elevenLabsKeys ?? [];
}

export function channelSettingsUrl(id: string): string {
  return channelApiUrl(id) + "/settings";
}

export function loadChannelSettings(id: string, request?: Request): Promise<ChannelSettings> {
  return api<ChannelSettings>(channelSettingsUrl(id), { request });
}

// A plain request, so a refusal is this query's message in its own list, never the client's
// page-level handling of a missing record or a missing folder.
export async function elevenLabsQuery<T>(keyId: string, kind: "account" | "voices" | "models"): Promise<T> {
  const response = await fetch(API + "/elevenlabs/" + encodeURIComponent(keyId) + "/" + kind);
  let body: unknown = {};
  try {
    body = await response.json();
  } catch {
    // A body that is not JSON reads as an empty one.
  }
  if (!response.ok) throw new Error(errorAnswer(body).error ?? t("common.appError"));
  return body as T;
}

export const fetchElevenLabsAccount = (keyId: string) => elevenLabsQuery<ElevenLabsAccount>(keyId, "account");
export const fetchElevenLabsVoices = (keyId: string) => elevenLabsQuery<ElevenLabsVoice[]>(keyId, "voices");
export const fetchElevenLabsModels = (keyId: string) => elevenLabsQuery<ElevenLabsModel[]>(keyId, "models");

export function pickModel(models: readonly ElevenLabsModel[], id: string): ElevenLabsModel | undefined {
  return models.find((model) => model.id === id) ?? models.find((model) => model.id === defaultModelId) ?? models[0];
}

export function pickVoice(voices: readonly ElevenLabsVoice[], id: string): ElevenLabsVoice | undefined {
  return voices.find((voice) => voice.id === id) ?? voices[0];
}

export function emptyVoiceSettings(keyId = ""): VoiceSettings {
  return { keyId, voiceId: "", voiceName: "", modelId: "", modelName: "", ...defaultVoiceSettings };
}
