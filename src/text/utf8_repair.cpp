#include "text/utf8_repair.hpp"

#include <cstdint>
#include <unicode/utf8.h>

namespace morvane {

namespace {

    // The code point at `at`, moving `at` past it; negative for an ill-formed sequence, which
    // is passed over as a whole (its maximal part).
    UChar32 next_code_point(std::string_view bytes, int64_t& at)
    {
        UChar32 c;
        U8_NEXT(reinterpret_cast<uint8_t const*>(bytes.data()), at, static_cast<int64_t>(bytes.size()), c);
        return c;
    }

    // Offset of the first ill-formed sequence, or the size when there is none.
    std::size_t first_invalid(std::string_view bytes)
    {
        for (int64_t at = 0; at < static_cast<int64_t>(bytes.size());) {
            int64_t const start = at;
            if (next_code_point(bytes, at) < 0)
                return static_cast<std::size_t>(start);
        }
        return bytes.size();
    }

    // The bytes with every ill-formed sequence after the well-formed `valid_prefix` replaced.
    std::string repaired(std::string_view bytes, std::size_t valid_prefix)
    {
        std::string out(bytes.substr(0, valid_prefix));
        out.reserve(bytes.size() + 16);
        for (auto at = static_cast<int64_t>(valid_prefix); at < static_cast<int64_t>(bytes.size());) {
            int64_t const start = at;
            if (next_code_point(bytes, at) < 0)
                out += "\xEF\xBF\xBD";
            else
                out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
        }
        return out;
    }

}

bool is_valid_utf8(std::string_view bytes)
{
    return first_invalid(bytes) == bytes.size();
}

std::string replace_invalid_utf8(std::string_view bytes)
{
    auto const valid_prefix = first_invalid(bytes);
    return valid_prefix == bytes.size() ? std::string(bytes) : repaired(bytes, valid_prefix);
}

bool repair_utf8(std::string& text)
{
    auto const valid_prefix = first_invalid(text);
    if (valid_prefix == text.size())
        return true;
    text = repaired(text, valid_prefix);
    return false;
}

}
