#pragma once

// The first bytes of a file, for the tests that judge a file by its header without
// reading all of it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace morvane {

// At most `max_bytes` from the start (less when the file is shorter); none when the file
// cannot be opened or read.
std::optional<std::string> read_file_head(std::filesystem::path const& path, std::size_t max_bytes);

}
