#pragma once

// The end-user agreement and the open-source notices, embedded in the program.

#include "i18n/translate.hpp"

#include <string_view>

namespace morvane {

// The one version that counts as accepted; it names the agreement's date.
inline constexpr std::string_view eula_version = "2026-10-20.2";

// Ukrainian for Ukrainian, English otherwise.
std::string_view eula_text(Language language);

// One text for both languages.
std::string_view notices_text();

}
