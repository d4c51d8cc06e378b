#pragma once

// A new channel folder directly under the storage root, named exactly as the channel.

#include "error/app_error.hpp"
#include "store/channels.hpp"
#include "store/picture_file.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace morvane {

// `name` is already validated as a display name. It must also be usable unchanged as a
// folder name (Windows rules, and the 255-byte limit of Linux), else "invalidFolderName";
// a sub-folder whose lower case equals the name's is "channelExists". Writes the picture
// and settings.json, then reads the channel back (which gives it the next order).
Result<Channel> create_channel_folder(
    std::filesystem::path const& root, std::string const& name, std::optional<ImageData> const& image);

}
