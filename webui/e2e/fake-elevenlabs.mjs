// How the loopback ElevenLabs answers in the page flows: an account per API key, in the
// service's own shapes, its speech as the raw 16-bit mono PCM the service sends, and voice
// samples served beside them.
import { silentWav } from "./fixtures.mjs";

// The page fetches a voice's sample itself, from the service's storage: a flow answers this
// origin with page.route (samples from a loopback port would be a local-network request).
export const sampleOrigin = "http://samples.test";

export const voice = (id, name, { category = "premade", sample = false, labels = {} } = {}) => ({
  voice_id: id,
  name,
  category,
  labels,
  preview_url: sample ? `${sampleOrigin}/samples/${id}.wav` : null,
});

export const model = (id, name, { languages = [], maxCharacters = null, costFactor = 1 } = {}) => ({
  model_id: id,
  name,
  description: `${name} model`,
  can_do_text_to_speech: true,
  languages: languages.map((language) => ({ name: language })),
  max_characters_request_subscribed_user: maxCharacters,
  token_cost_factor: costFactor,
});

// Answers a sample request of the page (page.route) and counts it.
export async function serveSamples(page) {
  const fetched = [];
  await page.route(`${sampleOrigin}/**`, (route) => {
    fetched.push(route.request().url());
    return route.fulfill({ headers: { "Content-Type": "audio/wav" }, body: silentWav(3200) });
  });
  return fetched;
}

// A short tone at the sample rate the backend ordered, so that a voiced file has sound.
export function tonePcm(rate, seconds = 0.5) {
  const samples = Math.round(rate * seconds);
  const pcm = Buffer.alloc(samples * 2);
  for (let i = 0; i < samples; i += 1) pcm.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), i * 2);
  return pcm;
}

function speak(account, { path, body }) {
  const url = new URL(path, "http://fake");
  const voice = decodeURIComponent(url.pathname.slice("/v1/text-to-speech/".length));
  const rate = Number((url.searchParams.get("output_format") ?? "").replace("pcm_", ""));
  const request = { voice, rate, json: JSON.parse(body.toString("utf8")) };
  return account.speech?.(request) ?? { headers: { "Content-Type": "application/octet-stream" }, body: tonePcm(rate) };
}

// accounts: { [api key]: { tier, used, limit, resetUnix, voices: [voice(...)], models: [model(...)],
//   speech: ({ voice, rate, json }) => answer (a tone by default) } }
export function elevenLabsService(accounts) {
  return ({ method, path, headers, body }) => {
    const account = accounts[headers["xi-api-key"]];
    if (!account) return { status: 401, json: { detail: { status: "invalid_api_key", message: "Invalid API key" } } };
    if (path === "/v1/user/subscription") {
      return {
        json: {
          tier: account.tier ?? "free",
          character_count: account.used ?? 0,
          character_limit: account.limit ?? 10000,
          next_character_count_reset_unix: account.resetUnix ?? null,
        },
      };
    }
    if (path === "/v1/models") return { json: account.models ?? [] };
    if (path.startsWith("/v2/voices")) {
      const voices = account.voices ?? [];
      return { json: { voices, has_more: false, total_count: voices.length } };
    }
    if (method === "POST" && path.startsWith("/v1/text-to-speech/")) return speak(account, { path, body });
    return { status: 404, json: { detail: "not found" } };
  };
}

// The backend's questions, by the key they carried: ["sk_1 /v1/models", ...].
export const askedOf = (fake, since = 0) =>
  fake.requests
    .filter((request) => request.at >= since)
    .map((request) => `${request.headers["xi-api-key"]} ${request.path.replace(/\?.*/, "")}`)
    .sort();
