#pragma once

// The interface's build output as the program carries it: one brotli stream per file.

#include <span>
#include <string>
#include <string_view>

namespace morvane {

struct AssetRecord {
    std::string_view path; // begins with "/"
    std::string_view brotli;
};

// Sorted by path, so lookups can bisect.
using AssetTable = std::span<AssetRecord const>;

struct Asset {
    std::string bytes;
    std::string content_type;
};

}
