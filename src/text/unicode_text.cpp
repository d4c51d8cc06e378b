/*
 * Trims, lower-cases and counts code points in UTF-8 text with ICU. Every walk over the text goes
 * through next_code_point, which decodes one code point and moves an offset past it, so ill-formed
 * bytes never stall a loop. Trimming from the end also uses previous_boundary. Lower-casing uses a
 * root-locale case map kept once per thread.
 */
#include "text/unicode_text.hpp"

#include "text/ascii_case.hpp"

#include <memory>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace morvane {

namespace {

    struct CaseMapCloser {
        void operator()(UCaseMap* map) const { ucasemap_close(map); }
    };

    UCaseMap* root_case_map()
    {
        // ICU case maps are not safe to share between threads.
        thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
            UErrorCode status = U_ZERO_ERROR;
            return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
        }();
        return map.get();
    }

    // The code point at `offset` and the offset after it; an ill-formed byte reads as U+FFFD.
    char32_t next_code_point(std::string_view text, std::size_t& offset)
    {
        UChar32 c;
        auto const length = static_cast<int32_t>(text.size());
        auto position = static_cast<int32_t>(offset);
        // U8_NEXT moves position past a whole ill-formed sequence and sets c negative, so each
        // call with offset inside the text advances by at least one byte.
        U8_NEXT(reinterpret_cast<uint8_t const*>(text.data()), position, length, c);
        offset = static_cast<std::size_t>(position);
        return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
    }

    // Offset of the start of the code point that ends at `end`.
    std::size_t previous_boundary(std::string_view text, std::size_t end)
    {
        auto position = static_cast<int32_t>(end);
        UChar32 c;
        U8_PREV(reinterpret_cast<uint8_t const*>(text.data()), 0, position, c);
        (void)c;
        return static_cast<std::size_t>(position);
    }

}

bool is_unicode_white_space(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::string_view trim_unicode(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!is_unicode_white_space(next_code_point(text, next)))
            break;
        start = next;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Steps back one code point, then decodes it forwards to learn what it is. Stopping at
        // start keeps the two loops from crossing, so text that is all white space yields an empty
        // view.
        std::size_t const begin = previous_boundary(text, end);
        std::size_t probe = begin;
        if (!is_unicode_white_space(next_code_point(text, probe)))
            break;
        end = begin;
    }
    return text.substr(start, end - start);
}

std::string lower_case_full(std::string_view text)
{
    bool ascii = true;
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII text is lower-cased byte by byte, without ICU.
    if (ascii)
        return ascii_lower(text);
    // This size is a first guess, since lower-casing can lengthen text. On overflow ICU reports
    // the needed length and the second attempt allocates exactly that; any other failure, or a
    // second overflow, returns the text unchanged.
    std::string lowered(text.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t const length = ucasemap_utf8ToLower(root_case_map(), lowered.data(),
            static_cast<int32_t>(lowered.size()), text.data(), static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            lowered.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status))
            return std::string(text);
        lowered.resize(static_cast<std::size_t>(length));
        return lowered;
    }
    return std::string(text);
}

std::size_t count_code_points(std::string_view text)
{
    std::size_t count = 0;
    // count grows once per next_code_point call, so an ill-formed sequence it passes over counts
    // as one.
    for (std::size_t offset = 0; offset < text.size(); ++count)
        next_code_point(text, offset);
    return count;
}

std::string_view first_code_points(std::string_view text, std::size_t count)
{
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken)
        next_code_point(text, offset);
    return text.substr(0, offset);
}

std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return text;
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t next = offset;
        next_code_point(text, next);
        // Stops before a code point that would cross max_bytes: "aé" (3 bytes) cut at 2 gives "a",
        // and text whose first code point is longer than max_bytes gives an empty view.
        if (next > max_bytes)
            break;
        offset = next;
    }
    return text.substr(0, offset);
}

std::string crlf_to_lf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly followed by LF is dropped; a lone CR is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

}
