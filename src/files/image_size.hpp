#pragma once

// Width and height of a PNG, GIF, WEBP or JPEG picture, read from its header alone.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace morvane {

struct ImageSize {
    uint32_t width { 0 };
    uint32_t height { 0 };

    bool operator==(ImageSize const&) const = default;
};

// Judged from the first 256 KiB only; unreadable files and unknown or truncated headers give none.
std::optional<ImageSize> read_image_size(std::filesystem::path const& path);

std::optional<ImageSize> image_size_from_header(std::string_view head);

// The big-endian 16-bit number at `index`; both bytes must lie inside the buffer.
uint16_t read_u16_be(std::string_view buffer, std::size_t index);

}
