#pragma once

// Stored media files, listed from a folder and found again by their media identifier.

#include "error/app_error.hpp"
#include "files/file_types.hpp"
#include "files/image_size.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

struct MediaFile {
    std::string id; // media_id of name
    std::string name; // as listed; ill-formed UTF-8 replaced by U+FFFD
    std::filesystem::path path; // the entry itself
    std::string mime; // what the listing's filter gave for name
    uint64_t size { 0 };
    std::string created_at; // format_timestamp text
    uint64_t modified_ms { 0 }; // whole milliseconds since 1970; 0 before that
};

// The regular files of `folder` (links and folders skipped) that the filter gives a MIME
// type, in listing order. A folder that cannot be opened lists as empty; a failure in the
// middle of the listing is Internal.
Result<std::vector<MediaFile>> list_media_files(std::filesystem::path const& folder, MimeFilter filter);

// The listed file that `id` names. A malformed identifier, a name that is not a plain file
// name, and a file that is missing or refused by the filter all answer NotFound with the
// text of "notFound." + kind ("audio", "image" or "videoFile").
Result<MediaFile> find_media_file(
    std::filesystem::path const& folder, MimeFilter filter, std::string_view id, std::string_view kind);

struct SizedMediaFile {
    MediaFile file;
    std::optional<ImageSize> size; // none when the header does not give one
};

SizedMediaFile read_image_size(MediaFile file);

}
