/*
 * Turns free text into file names and finds a free name for them in a folder. sanitize_file_name
 * decodes UTF-8 into code points and blanks out reserved and control characters. It then collapses
 * white space, trims trailing dots and spaces, cuts the name to 120 code points and prefixes
 * reserved device names. unique_file_name adds " (2)", " (3)" and so on within the byte limit.
 * store_under_free_name repeats the pick and the store whenever another writer takes the name
 * first.
 */
#include "files/file_names.hpp"

#include "files/name_parts.hpp"
#include "text/unicode_text.hpp"

#include <system_error>
#include <unicode/utf8.h>
#include <vector>

namespace morvane {

namespace {

    constexpr std::size_t max_sanitized_chars = 120;

    // A name that keeps being taken between the look and the store must not spin forever.
    constexpr int max_name_attempts = 100;

    bool is_replaced_by_blank(char32_t c)
    {
        switch (c) {
        case U'"':
        case U'*':
        case U'/':
        case U':':
        case U'<':
        case U'>':
        case U'?':
        case U'\\':
        case U'|':
            return true;
        default:
            // Covers every control character below 0x21 as well as the space itself.
            return c < 0x21;
        }
    }

    std::u32string decode(std::string_view text)
    {
        std::u32string out;
        out.reserve(text.size());
        auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
        auto const length = static_cast<int32_t>(text.size());
        for (int32_t i = 0; i < length;) {
            UChar32 c;
            U8_NEXT(bytes, i, length, c);
            // An ill-formed sequence becomes U+FFFD, so the rest of the code sees only code
            // points.
            out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
        }
        return out;
    }

    std::string encode(std::u32string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (char32_t c : text) {
            uint8_t buffer[U8_MAX_LENGTH];
            int32_t length = 0;
            U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(c));
            out.append(reinterpret_cast<char const*>(buffer), static_cast<std::size_t>(length));
        }
        return out;
    }

    bool is_reserved_device_name(std::u32string_view text)
    {
        // Only the stem before the first dot is tested, so "con.txt" and "CON.tar.gz" both match.
        auto const stem = text.substr(0, text.find(U'.'));
        std::string const lowered = lower_case_full(encode(stem));
        if (lowered == "con" || lowered == "prn" || lowered == "aux" || lowered == "nul")
            return true;
        // Matches "com" or "lpt" followed by exactly one ASCII digit, for example "lpt1", and also
        // "com0".
        if (count_code_points(lowered) != 4)
            return false;
        bool const prefix = lowered.starts_with("com") || lowered.starts_with("lpt");
        return prefix && lowered.back() >= '0' && lowered.back() <= '9';
    }

}

bool fits_file_name_limit(std::string_view name)
{
    return name.size() <= max_file_name_bytes;
}

std::string sanitize_file_name(std::string_view text, std::string_view fallback)
{
    std::u32string chars = decode(text);
    for (char32_t& c : chars)
        if (is_replaced_by_blank(c))
            c = U' ';

    std::u32string joined;
    joined.reserve(chars.size());
    bool pending_blank = false;
    for (char32_t c : chars) {
        if (is_unicode_white_space(c)) {
            // Leading white space is dropped. A run of white space inside the name becomes one
            // space, and it is written only when a non-blank character follows, so trailing white
            // space disappears.
            pending_blank = !joined.empty();
            continue;
        }
        if (pending_blank)
            joined.push_back(U' ');
        pending_blank = false;
        joined.push_back(c);
    }

    while (!joined.empty() && (joined.back() == U'.' || joined.back() == U' '))
        joined.pop_back();
    if (joined.size() > max_sanitized_chars)
        joined.resize(max_sanitized_chars);
    // The 120-character cut can end in white space again, so that is trimmed once more.
    while (!joined.empty() && is_unicode_white_space(joined.back()))
        joined.pop_back();

    // An empty result gives the fallback exactly as passed, without sanitizing it.
    if (joined.empty())
        return std::string(fallback);
    if (is_reserved_device_name(joined))
        joined.insert(joined.begin(), U'_');
    return encode(joined);
}

bool name_taken(std::filesystem::path const& path)
{
    std::error_code error;
    auto const status = std::filesystem::symlink_status(path, error);
    // symlink_status makes a dangling link count as taken. Any error from the query counts the
    // name as free.
    return !error && status.type() != std::filesystem::file_type::not_found;
}

std::string unique_file_name(std::filesystem::path const& folder, std::string_view wanted)
{
    std::string_view const extension = file_extension(wanted);
    std::string_view const stem = wanted.substr(0, wanted.size() - extension.size());
    auto candidate = [&](std::string_view suffix) {
        std::size_t const tail = suffix.size() + extension.size();
        // Usually the stem is cut at a character boundary to leave room for the suffix and the
        // extension. Only when those two alone fill the limit is the whole joined name cut
        // instead.
        if (tail >= max_file_name_bytes) // an extension too long to keep: cut the whole name
            return std::string(cut_at_char_boundary(
                std::string(stem) + std::string(suffix) + std::string(extension), max_file_name_bytes));
        std::string name(cut_at_char_boundary(stem, max_file_name_bytes - tail));
        name += suffix;
        name += extension;
        return name;
    };
    std::string name = candidate({});
    // The counter starts at 2, so the names tried are "a.wav", then "a (2).wav", then "a (3).wav".
    for (uint64_t counter = 2; name_taken(folder / name); ++counter)
        name = candidate(" (" + std::to_string(counter) + ")");
    return name;
}

Result<std::string> store_under_free_name(
    std::filesystem::path const& folder, std::string_view wanted, FilePlacer const& place, FreeNamePicker pick)
{
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        auto name = pick(folder, wanted);
        auto const error = place(folder / name);
        // If the name was taken between the pick and the store, the next pick sees the new file
        // and moves on.
        if (error == std::errc::file_exists)
            continue;
        if (error)
            return std::unexpected(internal_from_io(error));
        return name;
    }
    // Gives up after 100 attempts.
    return std::unexpected(AppError::internal("no free file name for " + std::string(wanted)));
}

}
