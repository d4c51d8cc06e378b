#pragma once

// A stored ElevenLabs key by its id.

#include "config/config.hpp"
#include "error/app_error.hpp"

#include <string>
#include <string_view>

namespace morvane {

// The key text of the first stored key whose id matches byte for byte; the settings are
// read anew every time, so a removed key is missed from the next request on.
Result<std::string> find_elevenlabs_key(ConfigStore const& settings, std::string_view key_id);

}
