#pragma once

// Completing a settings file that lacks keys, and reading its optional text fields.

#include "error/app_error.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// None when `stored` holds every key of `entries`. Otherwise a copy of `stored` (or an
// empty object when the file is absent) with every entry set, in place when present and
// appended when missing. Callers fill `entries` with the stored values wherever those were
// usable, so a completion only adds what is missing.
std::optional<Json> repaired_settings(std::optional<Json> const& stored, Json const& entries);

// The value under `key` when `object` is present and it is a JSON string, untrimmed.
std::optional<std::string> optional_string_field(std::optional<Json> const& object, std::string_view key);

}
