#pragma once

// Each channel's own settings: the publishing period, the voice-over settings and the
// scene-generation prompts, kept in the channel's settings.json.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "http/message.hpp"

#include "json/json.hpp"
#include <string>
#include <string_view>

namespace morvane {

// GET /channels/{c}/settings → {days, elevenLabs, scenesGenerationPrompts}; an older single
// prompt shows as a one-element list with the id "default".
Result<HttpResponse> get_channel_settings(AppState const& state, std::string_view channel_id);

// PUT /channels/{c}/settings replaces all three settings at once; every check runs before
// anything is written. Answers the settings as read back.
Result<HttpResponse> update_channel_settings(AppState const& state, std::string_view body, std::string_view channel_id);

// The string under `key` (else empty), CR LF made LF, trimmed.
std::string json_string_field(Json const& object, std::string_view key);

// Absent or null gives the default; a number from 0 to 1 gives itself; anything else is
// Validation "elevenLabs.badVoiceSettings", field "elevenLabs".
Result<double> json_unit_number_field(Json const& object, std::string_view key, double fallback);

}
