#pragma once

#include "http/app_error.hpp"

#include <string>
#include <string_view>

namespace morvane {

struct AppState;

// The key text of the first stored key whose id matches byte for byte; the settings are
// read anew every time, so a removed key is missed from the next request on.
Result<std::string> find_elevenlabs_key(AppState const& state, std::string_view key_id);

}
