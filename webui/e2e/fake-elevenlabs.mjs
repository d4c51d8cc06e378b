// ElevenLabs as the backend asks it, for flows that ask for the "elevenlabs" fake: the account,
// models and voices of one key, and speech as the raw 16-bit mono PCM the service sends.

// A short tone, so that the voiced file has something to play: `seconds` at `rate`.
export function tonePcm(rate, seconds = 0.5) {
  const samples = Math.round(rate * seconds);
  const pcm = Buffer.alloc(samples * 2);
  for (let i = 0; i < samples; i += 1) pcm.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), i * 2);
  return pcm;
}

// fake.respond for one key; `speech` answers a text-to-speech request ({ voice, rate, json })
// with { status, json } or { body }, a tone by default.
export function elevenLabsService({ key, tier = "creator", voices = [], models = [], speech } = {}) {
  return ({ method, path, headers, body }) => {
    if (headers["xi-api-key"] !== key) return { status: 401, json: { detail: { status: "invalid_api_key", message: "Invalid API key" } } };
    const url = new URL(path, "http://fake");
    if (method === "GET" && url.pathname === "/v1/user/subscription") {
      return { json: { tier, status: "active", character_count: 120, character_limit: 10000, next_character_count_reset_unix: 1900000000 } };
    }
    if (method === "GET" && url.pathname === "/v1/models") return { json: models };
    if (method === "GET" && url.pathname === "/v2/voices") return { json: { voices, has_more: false, next_page_token: null } };
    const voiced = /^\/v1\/text-to-speech\/([^/]+)$/.exec(url.pathname);
    if (method === "POST" && voiced) {
      const rate = Number((url.searchParams.get("output_format") ?? "").replace("pcm_", ""));
      const request = { voice: decodeURIComponent(voiced[1]), rate, json: JSON.parse(body.toString("utf8")) };
      return speech?.(request) ?? { headers: { "Content-Type": "application/octet-stream" }, body: tonePcm(rate) };
    }
    return { status: 404, json: { detail: "not found" } };
  };
}
