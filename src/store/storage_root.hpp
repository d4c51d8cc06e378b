#pragma once

// The channels folder chosen in the settings: the program's only database.

#include "config/config.hpp"
#include "error/app_error.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

// The trimmed `baseFolder`, used as given; empty is Storage "storageNotConfigured".
// Does not look at the disk.
Result<std::filesystem::path> storage_root(ConfigStore const& config);

// The names of the root's sub-folders (every channel folder) in listing order, links left
// out. A root that is not an existing folder (links followed) is Storage "storageMissing"
// with its path.
Result<std::vector<std::string>> check_storage_root(std::filesystem::path const& root);

// The start-up sweep of what interrupted writes left: the root's and each channel folder's
// stale temporaries. The video folders, one listing each, are swept beside the start-up,
// not here. A missing root is no error.
void remove_stale_channel_temporaries(std::filesystem::path const& root);

// The settings file of a folder of the channels folder (the root, a channel or a video).
inline std::filesystem::path settings_path(std::filesystem::path const& folder)
{
    return folder / "settings.json";
}

}
