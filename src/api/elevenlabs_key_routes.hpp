#pragma once

// The three routes that ask ElevenLabs about one stored key: account, models and voices.

#include "api/app_state.hpp"
#include "elevenlabs/client.hpp"
#include "http/message.hpp"

#include <string_view>

namespace morvane {

using ElevenLabsQuery = Result<Json> (*)(ElevenLabsClient const&, std::string_view key);

// Finds the key by its id (no request is made for an unknown one), runs the query against
// the service address of `state`, and answers 200 with its JSON.
Result<HttpResponse> answer_elevenlabs_query(AppState const& state, std::string_view key_id, ElevenLabsQuery query);

}
