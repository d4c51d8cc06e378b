#pragma once

// Completing a settings file that lacks keys, and reading its optional text fields.

#include "http/app_error.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// Nothing happens when `stored` holds every key of `entries`. Otherwise every entry is set
// (in place when present, appended when missing) on a copy of `stored`, or on an empty
// object when the file is absent, and the file is written. Callers fill `entries` with the
// stored values wherever those were usable, so a repair only adds what is missing.
Result<void> repair_settings_file(
    std::filesystem::path const& path, std::optional<Json> const& stored, Json const& entries);

// The value under `key` when `object` is present and it is a JSON string, untrimmed.
std::optional<std::string> optional_string_field(std::optional<Json> const& object, std::string_view key);

}
