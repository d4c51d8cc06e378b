import { describe, expect, it } from "vitest";
import type { VoiceSettings } from "../../lib/elevenlabs";
import { effectiveKey, initialVoiceSettings, voiceSettingsField } from "./voice-settings";

const keys = [
  { id: "k1", name: "Main", key: "sk_1111" },
  { id: "k2", name: "Spare", key: "sk_2222" },
];
const stored: VoiceSettings = {
  keyId: "k2",
  voiceId: "v",
  voiceName: "Voice",
  modelId: "m",
  modelName: "Model",
  stability: 0.3,
  similarity: 0.9,
};

describe("initial voice settings", () => {
  it.each([
    ["a stored known key is kept", stored, keys, "k2", true],
    ["a stored key that is gone shows none and is sent back empty", { ...stored, keyId: "gone" }, keys, "", true],
    ["a stored empty key reads the same", { ...stored, keyId: "" }, keys, "", true],
    ["no stored settings start on the first key", null, keys, "k1", false],
    ["no stored settings and no keys send none", null, [], "", false],
  ])("%s", (_, loaded, list, keyId, hadRecord) => {
    const settings = initialVoiceSettings(loaded, list);
    expect(settings.keyId).toBe(keyId);
    expect(effectiveKey(settings, list)).toBe(keyId);
    const sent = JSON.parse(voiceSettingsField(settings, loaded !== null)) as VoiceSettings | null;
    if (hadRecord) expect(sent).toEqual({ ...loaded, keyId });
    else if (keyId) expect(sent).toMatchObject({ keyId, voiceId: "", stability: 0.5, similarity: 0.75 });
    else expect(sent).toBeNull();
  });
});
