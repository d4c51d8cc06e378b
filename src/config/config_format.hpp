#pragma once

// The text form of config.json, apart from the disk and from secret protection: the key
// values pass through as they are stored.

#include "config/config.hpp"

#include "json/json.hpp"
#include <optional>
#include <string_view>

namespace morvane {

// Every accepted form (object or array, leading byte-order marks, records as objects or
// arrays); none for anything else, never a partial result.
std::optional<Config> parse_config_text(std::string_view bytes);

// Exactly the six keys in their order; each record exactly id, name, key.
Json config_to_json(Config const& config);

}
