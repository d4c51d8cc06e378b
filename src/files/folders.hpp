#pragma once

#include "error/app_error.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

// Names of the sub-folders in listing order (nothing sorted); links, even to folders, and
// files are left out. Names that are not UTF-8 get U+FFFD.
Result<std::vector<std::string>> list_subfolders(std::filesystem::path const& folder);

struct FileTimes {
    std::chrono::system_clock::time_point created;
    std::chrono::system_clock::time_point modified;
};

// Follows links. Where the file system keeps no birth time, the last-write time stands in.
std::expected<FileTimes, std::error_code> file_times(std::filesystem::path const& path);

struct FolderTimes {
    std::string created;
    std::string modified;
};

// Both times through format_timestamp.
Result<FolderTimes> folder_times(std::filesystem::path const& path);

}
