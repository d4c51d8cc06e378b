/*
 * Reads a single "bytes=first-last" Range header and clamps it to the file's size. Anything it
 * cannot read yields the whole file, and a range that starts past the end yields Unsatisfiable.
 * Numbers are parsed by hand with an overflow check, so a huge value makes the header unusable
 * rather than wrapping.
 */
#include "http/byte_range.hpp"

#include <limits>

namespace morvane {

namespace {

    // Empty, or an optional "+" and one or more ASCII digits that fit 64 bits unsigned.
    struct RangeNumber {
        bool valid { false };
        std::optional<uint64_t> value;
    };

    RangeNumber parse_range_number(std::string_view text)
    {
        if (text.empty())
            return { true, std::nullopt };
        if (text.front() == '+')
            text.remove_prefix(1);
        if (text.empty())
            return {};
        uint64_t value = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return {};
            auto digit = static_cast<uint64_t>(c - '0');
            // The check runs before multiplying, so value*10+digit never exceeds the maximum;
            // twenty nines exceed 2^64-1 and make the number invalid.
            if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
                return {};
            value = value * 10 + digit;
        }
        return { true, value };
    }

    bool is_usable_header_text(std::string_view text)
    {
        for (char c : text) {
            auto byte = static_cast<unsigned char>(c);
            // Only tab and printable ASCII are allowed; any other byte sends the whole file.
            if (!(byte == '\t' || (byte >= 0x20 && byte <= 0x7E)))
                return false;
        }
        return true;
    }

}

RangeChoice choose_byte_range(std::optional<std::string_view> header, uint64_t size)
{
    constexpr std::string_view unit = "bytes=";
    if (!header || !is_usable_header_text(*header) || !header->starts_with(unit))
        return WholeFile {};
    auto range_text = header->substr(unit.size());
    auto dash = range_text.find('-');
    if (dash == std::string_view::npos)
        return WholeFile {};
    auto start = parse_range_number(range_text.substr(0, dash));
    auto end = parse_range_number(range_text.substr(dash + 1));
    if (!start.valid || !end.valid || (!start.value && !end.value) || size == 0)
        return WholeFile {};

    uint64_t first;
    uint64_t last;
    if (start.value && end.value) {
        first = *start.value;
        last = std::min(*end.value, size - 1);
    } else if (start.value) {
        first = *start.value;
        // An open range is cut to open_range_limit bytes, saturating when first is near the
        // maximum: "bytes=0-" on a 20 MiB file gives bytes 0 to 8388607.
        uint64_t piece_end = first > std::numeric_limits<uint64_t>::max() - (open_range_limit - 1)
            ? std::numeric_limits<uint64_t>::max()
            : first + (open_range_limit - 1);
        last = std::min(piece_end, size - 1);
    } else {
        // A suffix longer than the file takes the whole file: "bytes=-500" on 300 bytes gives
        // bytes 0 to 299.
        first = *end.value <= size ? size - *end.value : 0;
        last = size - 1;
    }
    if (first >= size || last < first)
        return Unsatisfiable {};
    return ByteRange { first, last };
}

}
