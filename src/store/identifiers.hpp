#pragma once

// Identifiers derived from names on disk. Folders are never renamed, so they stay stable.

#include "error/app_error.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane {

// Channel and video identifier: the first 8 characters of the URL-safe base64 (no
// padding) of the SHA-256 of the folder name. Case-sensitive.
std::string folder_id(std::string_view folder_name);

// Media identifier: the whole file name in URL-safe base64 without padding.
std::string media_id(std::string_view file_name);

// The file name a media identifier stands for, when it is the canonical encoding of a
// plain file name (valid UTF-8; not empty, "." or ".."; no NUL, "/" or "\").
std::optional<std::string> media_name_from_id(std::string_view id);

// The first folder, in the order given, whose identifier is `id`; else NotFound with the
// text of "notFound." + kind ("channel" or "video").
Result<std::string> find_folder_by_id(
    std::span<std::string const> folder_names, std::string_view id, std::string_view kind);

// NotFound with the translated text of "notFound." + kind.
AppError not_found_error(std::string_view kind);

}
