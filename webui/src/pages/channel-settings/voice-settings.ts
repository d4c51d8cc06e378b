import { emptyVoiceSettings, type ElevenLabsKey, type VoiceSettings } from "../../lib/elevenlabs";

// The voice settings the page starts from. A channel without any starts on the first key; a
// stored key that is gone (or empty) stays empty, so nothing is asked with a key the user
// never chose and saving keeps the stored voice and model.
export function initialVoiceSettings(stored: VoiceSettings | null, keys: readonly ElevenLabsKey[]): VoiceSettings {
  if (!stored) return emptyVoiceSettings(keys[0]?.id ?? "");
  return { ...stored, keyId: isKnownKey(stored.keyId, keys) ? stored.keyId : "" };
}

export function isKnownKey(keyId: string, keys: readonly ElevenLabsKey[]): boolean {
  return keyId !== "" && keys.some((key) => key.id === keyId);
}

// The key the section asks with: the chosen one while it exists, else none.
export function effectiveKey(settings: VoiceSettings, keys: readonly ElevenLabsKey[]): string {
  return isKnownKey(settings.keyId, keys) ? settings.keyId : "";
}

// What the form sends: a stored record is sent back even without a key (null would wipe the
// voice and model); settings that never existed and have no key are none.
export function voiceSettingsField(settings: VoiceSettings, hadRecord: boolean): string {
  return settings.keyId || hadRecord ? JSON.stringify(settings) : "null";
}
