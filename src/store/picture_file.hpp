#pragma once

// Pictures stored under a fixed base name beside a settings file: the channel picture
// ("channel_image") and the video thumbnail ("thumbnail").

#include "error/app_error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace morvane {

// A checked picture: its bytes and the MIME type sniffed from them.
struct ImageData {
    std::string mime;
    std::string bytes;
};

struct KeepPicture { };
struct RemovePicture { };
// What an update does to a stored picture: keep it, remove it, or replace it.
using PictureChange = std::variant<KeepPicture, RemovePicture, ImageData>;

// A stored picture name is joined to its folder only when it is a plain file name: not
// empty (an empty name means no picture, never the folder itself), not "." or "..", no
// "/", "\", drive colon or NUL.
bool is_bare_file_name(std::string_view name);

// Stores `image` as base name + extension_from_mime(mime), then removes `old_name` when it
// names another file. The new bytes go to a temporary name, are synced and renamed over
// the final name first, so a failed write never loses the stored picture, and a PNG that
// replaces a PNG keeps its picture. Only files are removed, never a folder; an old file
// that is already gone is fine. Without an image it only removes the old file. Returns the
// stored file name, or none when no image was given.
//
// A caller that records the name in a settings file does best to pass no old name, write
// its settings, and only then call remove_stored_picture, so the recorded name never
// points at a file already removed.
Result<std::optional<std::string>> replace_image_file(std::filesystem::path const& folder, std::string_view base_name,
    std::optional<std::string> const& old_name, std::optional<ImageData> const& image);

// Removes a stored picture by its recorded name: only a plain file name, only a file (never
// a folder); one that is already gone is fine.
Result<void> remove_stored_picture(std::filesystem::path const& folder, std::string_view name);

}
