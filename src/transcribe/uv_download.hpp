#pragma once

// Fetching the uv release: the archive and the checksum file published beside it.

#include "net/download.hpp"

#include <atomic>
#include <expected>
#include <string>
#include <string_view>

namespace morvane {

inline constexpr std::string_view uv_archive_name = "uv-x86_64-unknown-linux-gnu.tar.gz";

// The archive from `base` + "/" + the archive name, checked against the SHA-256 given in
// the ".sha256" file beside it before anyone looks inside.
std::expected<std::string, std::string> download_uv(
    std::string const& base, DownloadLimits const& limits, std::atomic<bool> const* cancel);

// The digest that a published ".sha256" file names (its first word, 64 hex digits),
// lower-cased.
std::expected<std::string, std::string> parse_sha256_file(std::string_view text);
std::string sha256_hex(std::string_view bytes);

}
