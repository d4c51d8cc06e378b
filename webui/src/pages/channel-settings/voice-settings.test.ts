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
const fresh = { voiceId: "", voiceName: "", modelId: "", modelName: "", stability: 0.5, similarity: 0.75 };

// What the page opens with (the key shown and asked with) and what saving it untouched sends.
describe("initial voice settings", () => {
  it.each<[string, VoiceSettings | null, typeof keys, string, VoiceSettings | null]>([
    ["a stored known key is kept", stored, keys, "k2", stored],
    [
      "a stored key that is gone shows none and is sent back empty",
      { ...stored, keyId: "gone" },
      keys,
      "",
      { ...stored, keyId: "" },
    ],
    ["a stored empty key reads the same", { ...stored, keyId: "" }, keys, "", { ...stored, keyId: "" }],
    ["no stored settings start on the first key", null, keys, "k1", { keyId: "k1", ...fresh }],
    ["no stored settings and no keys send none", null, [], "", null],
  ])("%s", (_, loaded, list, shown, sent) => {
    const settings = initialVoiceSettings(loaded, list);
    expect(settings.keyId).toBe(shown);
    expect(effectiveKey(settings, list)).toBe(shown);
    expect(JSON.parse(voiceSettingsField(settings, loaded !== null))).toEqual(sent);
  });
});
