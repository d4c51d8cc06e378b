#pragma once

// The video texts: CR LF on disk, LF in memory.

#include "error/app_error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// Every line end made CR LF (a lone CR stays), through the safe write of files/file_io.hpp.
Result<void> write_text_file(std::filesystem::path const& path, std::string_view text);

// Absent when the file does not exist. Invalid UTF-8 becomes U+FFFD, leading byte-order
// marks are skipped and CR LF becomes LF.
Result<std::optional<std::string>> read_optional_text(std::filesystem::path const& path);

}
