#pragma once

// The one byte range a Range header asks for, judged against a file's size.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace morvane {

// An open range ("bytes=S-") is served in pieces of at most this many bytes.
inline constexpr uint64_t open_range_limit = 8 * 1024 * 1024;

struct WholeFile { };
struct Unsatisfiable { };
struct ByteRange {
    uint64_t start { 0 };
    uint64_t end { 0 }; // inclusive
    bool operator==(ByteRange const&) const = default;
};

using RangeChoice = std::variant<WholeFile, ByteRange, Unsatisfiable>;

// An absent or unusable header (another unit, several ranges, blanks, bad numbers) means
// the whole file; so does an empty file.
RangeChoice choose_byte_range(std::optional<std::string_view> header, uint64_t size);

}
