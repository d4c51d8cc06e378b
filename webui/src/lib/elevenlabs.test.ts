import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonAnswer, stubFetch } from "../test/fetch-stub";
import {
  channelSettingsUrl,
  elevenLabsQuery,
  pickModel,
  pickVoice,
  type ElevenLabsModel,
  type ElevenLabsVoice,
} from "./elevenlabs";

afterEach(() => {
  vi.unstubAllGlobals();
});

const voice = (id: string): ElevenLabsVoice => ({
  id,
  name: id.toUpperCase(),
  category: "premade",
  gender: null,
  age: null,
  accent: null,
  description: null,
  previewUrl: null,
});
const model = (id: string): ElevenLabsModel => ({
  id,
  name: id,
  description: "",
  languages: [],
  maxCharacters: null,
  costFactor: null,
});

describe("pickVoice", () => {
  it.each([
    ["the stored voice", ["a", "b", "c"], "b", "b"],
    ["the first voice when the stored one is gone", ["a", "b"], "z", "a"],
    ["the first voice when none is stored", ["a", "b"], "", "a"],
    ["nothing from an empty list", [], "a", undefined],
  ])("%s", (_, ids, stored, expected) => {
    expect(pickVoice(ids.map(voice), stored)?.id).toBe(expected);
  });
});

describe("pickModel", () => {
  it.each([
    ["the stored model", ["eleven_multilingual_v2", "turbo"], "turbo", "turbo"],
    ["the default model when the stored one is not offered", ["flash", "eleven_multilingual_v2"], "gone", "eleven_multilingual_v2"],
    ["the first model without the default", ["flash", "turbo"], "gone", "flash"],
    ["the default model when none is stored", ["flash", "eleven_multilingual_v2"], "", "eleven_multilingual_v2"],
    ["nothing from an empty list", [], "turbo", undefined],
  ])("%s", (_, ids, stored, expected) => {
    expect(pickModel(ids.map(model), stored)?.id).toBe(expected);
  });
});

describe("elevenLabsQuery", () => {
  it("asks the backend with the encoded key id and gives the parsed answer", async () => {
    const { seen } = stubFetch(jsonAnswer(200, [{ id: "v1" }]));
    await expect(elevenLabsQuery("a/b c", "voices")).resolves.toEqual([{ id: "v1" }]);
    expect(seen[0].url).toBe("http://api.test/elevenlabs/a%2Fb%20c/voices");
  });

  it.each([
    ["the backend's message", jsonAnswer(404, { error: "No such key." }), "No such key."],
    ["the fallback for an answer without one", jsonAnswer(502, { detail: "x" }), "Application error. Please try again."],
    ["the fallback for a body that is no JSON", new Response("<html>", { status: 500 }), "Application error. Please try again."],
  ])("a refusal throws %s, never the page-level 404", async (_, answer, message) => {
    stubFetch(answer);
    const error = await elevenLabsQuery("k", "account").catch((thrown: unknown) => thrown);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe(message);
  });

  it("lets a failed fetch through with the web view's message", async () => {
    stubFetch();
    await expect(elevenLabsQuery("k", "models")).rejects.toThrow("Failed to fetch");
  });
});

it("encodes the channel id of the settings address", () => {
  expect(channelSettingsUrl("a/../../settings")).toBe("http://api.test/channels/a%2F..%2F..%2Fsettings/settings");
});
