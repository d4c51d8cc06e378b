#pragma once

// The program-wide settings, the message language, the agreement and the legal texts.
// Every copy-change-save runs under the store's edit lock, so two saves never lose each
// other's change.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "http/message.hpp"

#include <string_view>

namespace morvane {

// GET /settings: the stored settings with the API keys in full (the page edits them).
HttpResponse settings_view(AppState const& state);

// PUT /settings: checks and stores baseFolder, whisperModel, whisperLanguage and
// elevenLabsKeys; answers the view after the save.
Result<HttpResponse> update_settings(AppState const& state, std::string_view body);

// PUT /settings/eula: {"version": the current agreement version}; 204.
Result<HttpResponse> accept_eula(AppState const& state, std::string_view body);

// PUT /settings/language: {"language": "en" | "uk"}; switches the messages at once, 204.
Result<HttpResponse> set_language(AppState const& state, std::string_view body);

// GET /legal/{name}: "eula" in the current language, or "notices".
Result<HttpResponse> legal_document(std::string_view name);

}
