#pragma once

// A key's account, speech models and voices, rebuilt from the service's answers into
// small camelCase records for the channel settings page.

#include "elevenlabs/client.hpp"

#include <optional>

namespace morvane {

// Voices are asked for page by page, at most this many requests per query.
inline constexpr int voice_page_requests = 10;

// {tier, status, characterCount, characterLimit, nextResetUnix}.
Result<Json> elevenlabs_account(ElevenLabsClient const& client, std::string_view key);

// The models that can speak text, in the service's order.
Result<Json> elevenlabs_models(ElevenLabsClient const& client, std::string_view key);

// Every voice of every page, in page order.
Result<Json> elevenlabs_voices(ElevenLabsClient const& client, std::string_view key);

// The mapping steps, apart from the requests.
Json account_record(Json const& subscription);
// The model's record when it can speak text, else nothing.
std::optional<Json> parse_tts_models(Json const& model);
Json voice_record(Json const& voice);

}
