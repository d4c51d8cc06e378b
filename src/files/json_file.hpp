#pragma once

// JSON files of the channels folder and the settings: written pretty and safely, read
// tolerantly (a damaged file reads as an empty object after one line on standard error).

#include "error/app_error.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace morvane {

// Two-space indent, one LF at the end, through the safe write of files/file_io.hpp.
Result<void> write_json_file(std::filesystem::path const& path, Json const& value, mode_t mode = 0666);

// Absent when the file does not exist; an empty object when it is damaged (with the line
// "Пошкоджений <path>: <message>") or holds another JSON type. Contents that are not UTF-8,
// and every other read failure, are errors.
Result<std::optional<Json>> read_json_object_file(std::filesystem::path const& path);

}
