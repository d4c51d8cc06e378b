#pragma once

// Names that the program creates from user input: safe on Windows and Linux alike (a
// channels folder moves between systems), and free names for stored uploads.

#include "error/app_error.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace morvane {

// Linux refuses longer file names; applied where a final name is assembled.
inline constexpr std::size_t max_file_name_bytes = 255;

bool fits_file_name_limit(std::string_view name);

// Text typed by the user made into a name that Windows accepts; empty results give the
// fallback unchanged. Never fails and never touches the disk.
std::string sanitize_file_name(std::string_view text, std::string_view fallback);

// An entry of any kind (a dangling link too) takes a name; a failed look counts as free.
bool name_taken(std::filesystem::path const& path);

// The first name not taken in `folder`: the wanted one, then "stem (2).ext", "stem (3).ext"...
// The stem is cut at a character boundary so that every candidate fits the byte limit.
// Creates nothing: the caller stores its file under the name at once.
std::string unique_file_name(std::filesystem::path const& folder, std::string_view wanted);

using FreeNamePicker = std::string (*)(std::filesystem::path const& folder, std::string_view wanted);
using FilePlacer = std::function<std::error_code(std::filesystem::path const& target)>;

// Stores a file under the first free name for `wanted` and gives that name. `place` makes the
// file appear at `target` only while nothing is there (std::errc::file_exists otherwise), so
// a name another store takes between the look and the store sends it on to the next free
// one, never over that file. `pick` gives the name to try (a caller may keep names back).
Result<std::string> store_under_free_name(std::filesystem::path const& folder, std::string_view wanted,
    FilePlacer const& place, FreeNamePicker pick = unique_file_name);

}
