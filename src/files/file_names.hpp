#pragma once

// Names that the program creates from user input: safe on Windows and Linux alike (a
// channels folder moves between systems), and free names for stored uploads.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace morvane {

// Linux refuses longer file names; applied where a final name is assembled.
inline constexpr std::size_t max_file_name_bytes = 255;

bool fits_file_name_limit(std::string_view name);

// Text typed by the user made into a name that Windows accepts; empty results give the
// fallback unchanged. Never fails and never touches the disk.
std::string sanitize_file_name(std::string_view text, std::string_view fallback);

// The first name not taken in `folder`: the wanted one, then "stem (2).ext", "stem (3).ext"...
// An entry of any kind (a dangling link too) takes a name; a failed look counts as free.
// The stem is cut at a character boundary so that every candidate fits the byte limit.
// Creates nothing: the caller stores its file under the name at once.
std::string unique_file_name(std::filesystem::path const& folder, std::string_view wanted);

}
