/*
 * Checks text as UTF-8 with ICU's U8_NEXT and, only if something is ill-formed, rebuilds it with
 * U+FFFD replacements. The result says whether the text was already valid.
 */
#include "files/utf8_repair.hpp"

#include <cstdint>
#include <string_view>
#include <unicode/utf8.h>

namespace morvane {

bool repair_utf8(std::string& text)
{
    auto const* data = reinterpret_cast<uint8_t const*>(text.data());
    auto const length = static_cast<int64_t>(text.size());
    int64_t first_bad = -1;
    // The first pass only finds the first bad offset, so valid text is left untouched and is never
    // copied.
    for (int64_t i = 0; i < length && first_bad < 0;) {
        int64_t const start = i;
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0)
            first_bad = start;
    }
    if (first_bad < 0)
        return true;

    std::string out(text, 0, static_cast<std::size_t>(first_bad));
    out.reserve(text.size() + 16);
    for (int64_t i = first_bad; i < length;) {
        int64_t const start = i;
        UChar32 c;
        U8_NEXT(data, i, length, c);
        // U8_NEXT marks an ill-formed sequence with a negative code point and moves i past it.
        // Each such sequence gets one replacement.
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    text = std::move(out);
    return false;
}

}
