#include "text/utf8_repair.hpp"

#include <cstdint>
#include <unicode/utf8.h>

namespace morvane {

namespace {

    // Offset of the first ill-formed sequence, or the size when there is none.
    std::size_t first_invalid(std::string_view bytes)
    {
        auto const* data = reinterpret_cast<uint8_t const*>(bytes.data());
        auto const length = static_cast<int64_t>(bytes.size());
        for (int64_t i = 0; i < length;) {
            int64_t const start = i;
            UChar32 c;
            U8_NEXT(data, i, length, c);
            if (c < 0)
                return static_cast<std::size_t>(start);
        }
        return bytes.size();
    }

    void append_repaired(std::string& out, std::string_view bytes)
    {
        auto const* data = reinterpret_cast<uint8_t const*>(bytes.data());
        auto const length = static_cast<int64_t>(bytes.size());
        for (int64_t i = 0; i < length;) {
            int64_t const start = i;
            UChar32 c;
            U8_NEXT(data, i, length, c);
            if (c < 0)
                out += "\xEF\xBF\xBD";
            else
                out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }

}

bool is_valid_utf8(std::string_view bytes)
{
    return first_invalid(bytes) == bytes.size();
}

std::string replace_invalid_utf8(std::string_view bytes)
{
    auto const valid_prefix = first_invalid(bytes);
    std::string out(bytes.substr(0, valid_prefix));
    if (valid_prefix < bytes.size()) {
        out.reserve(bytes.size() + 16);
        append_repaired(out, bytes.substr(valid_prefix));
    }
    return out;
}

bool repair_utf8(std::string& text)
{
    auto const valid_prefix = first_invalid(text);
    if (valid_prefix == text.size())
        return true;
    std::string out(text, 0, valid_prefix);
    out.reserve(text.size() + 16);
    append_repaired(out, std::string_view(text).substr(valid_prefix));
    text = std::move(out);
    return false;
}

}
