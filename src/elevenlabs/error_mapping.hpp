#pragma once

// How the service's refusals and the transport's failures become the program's errors.

#include "error/app_error.hpp"

#include "json/json.hpp"
#include <cstdint>
#include <string_view>

namespace morvane {

// Every refusal is a 502 with a translated message; the service's own codes pick the text.
AppError elevenlabs_error_from_body(uint16_t status, Json const& body);

// 502 `elevenLabs.network` with the transport's text.
AppError elevenlabs_network_error(std::string_view text);

// The body as JSON, or null when it is empty or not JSON.
Json json_or_null(std::string_view body);

}
