#include "files/utf8_repair.hpp"

#include <cstdint>
#include <unicode/utf8.h>

namespace morvane {

bool is_valid_utf8(std::string_view bytes)
{
    auto const* data = reinterpret_cast<uint8_t const*>(bytes.data());
    auto const length = static_cast<int64_t>(bytes.size());
    for (int64_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string replace_invalid_utf8(std::string_view bytes)
{
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    auto const* data = reinterpret_cast<uint8_t const*>(bytes.data());
    auto const length = static_cast<int64_t>(bytes.size());
    std::string out;
    out.reserve(bytes.size() + 16);
    for (int64_t i = 0; i < length;) {
        int64_t const start = i;
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(start, i - start));
    }
    return out;
}

}
