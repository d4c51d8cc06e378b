/*
 * Turns percent-encoded text into bytes. One private decoder handles "%XX" escapes, with optional
 * "+" as a blank and optional UTF-8 repair, and each public function picks its flags. Paths are
 * split at "/" and decoded piece by piece. Form bodies are split at "&" and "=", and both halves
 * are decoded as form components.
 */
#include "http/url_decoding.hpp"

#include "text/utf8_repair.hpp"

namespace morvane {

namespace {

    // Gives the value of one hex digit in either case, or -1 so the caller can tell a non-digit
    // from 0.
    int hex_value(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::string percent_decode(std::string_view text, bool plus_is_blank, bool repair = true)
    {
        std::string bytes;
        bytes.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // An escape needs two characters after the "%". A "%" near the end, or one followed by
            // a non-hex digit as in "%4G", is copied as itself. For "%41" at index 0 of a
            // three-character text the test passes, since 2 < 3.
            if (c == '%' && i + 2 < text.size()) {
                int high = hex_value(text[i + 1]);
                int low = hex_value(text[i + 2]);
                if (high >= 0 && low >= 0) {
                    // The high digit goes into the upper four bits: "%C3" gives 12 << 4 | 3 =
                    // 0xC3.
                    bytes += static_cast<char>(high << 4 | low);
                    i += 2;
                    continue;
                }
            }
            bytes += plus_is_blank && c == '+' ? ' ' : c;
        }
        // Repair runs on the whole byte string after decoding, so escapes that together form one
        // multi-byte sequence, like "%C3%A9", are judged as a unit.
        if (repair)
            repair_utf8(bytes);
        return bytes;
    }

}

std::string percent_decode_bytes(std::string_view text)
{
    return percent_decode(text, false, false);
}

std::string decode_form_component(std::string_view text)
{
    return percent_decode(text, true);
}

std::vector<std::string> split_request_path(std::string_view path)
{
    std::vector<std::string> segments;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto piece = path.substr(0, slash);
        // With no slash left the rest is taken as the last piece and the view becomes empty, which
        // ends the loop.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (piece.empty())
            continue;
        // Decoded as the value of a form pair, so the value ends at a raw "&"; a plus
        // sign stays a plus sign.
        piece = piece.substr(0, piece.find('&'));
        segments.push_back(percent_decode(piece, false));
    }
    return segments;
}

std::map<std::string, std::string> parse_form_urlencoded(std::string_view text)
{
    std::map<std::string, std::string> pairs;
    while (!text.empty()) {
        auto amp = text.find('&');
        auto pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty())
            continue;
        auto eq = pair.find('=');
        auto name = decode_form_component(pair.substr(0, eq));
        // A pair without "=", such as "flag", is kept with an empty value rather than dropped.
        auto value = eq == std::string_view::npos ? std::string() : decode_form_component(pair.substr(eq + 1));
        // Names are compared after decoding, so "a=1&%61=2" leaves a single entry a = "2".
        pairs.insert_or_assign(std::move(name), std::move(value));
    }
    return pairs;
}

}
