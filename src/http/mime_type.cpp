/*
 * Parses a Content-Type value into a lower-case type, subtype and parameters. Type and subtype
 * must be tokens, or the whole text is refused. A parameter with a bad name, a bad value or an
 * empty unquoted value is dropped instead, and a repeated name is ignored so that the first value
 * wins.
 */
#include "http/mime_type.hpp"

#include "http/quoted_string.hpp"
#include "text/ascii_case.hpp"

#include <algorithm>

namespace morvane {

namespace {

    bool is_http_white_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    bool is_token_char(char c)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;
        return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    }

    bool is_token(std::string_view text)
    {
        return !text.empty() && std::ranges::all_of(text, is_token_char);
    }

    bool is_quoted_string_char(char c)
    {
        auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
    }

    std::string_view trim_http_white_space(std::string_view text)
    {
        while (!text.empty() && is_http_white_space(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && is_http_white_space(text.back()))
            text.remove_suffix(1);
        return text;
    }

}

std::optional<std::string_view> MimeType::parameter(std::string_view name) const
{
    for (auto const& [key, value] : parameters) {
        if (key == name)
            return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<MimeType> parse_mime_type(std::string_view text)
{
    text = trim_http_white_space(text);
    auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    auto type = text.substr(0, slash);
    text.remove_prefix(slash + 1);
    auto semicolon = text.find(';');
    auto subtype = trim_http_white_space(text.substr(0, semicolon));
    // text keeps the ";" so that the loop below starts each parameter by skipping it.
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon);
    if (!is_token(type) || !is_token(subtype))
        return std::nullopt;

    MimeType mime { ascii_lower(type), ascii_lower(subtype), {} };
    while (!text.empty()) {
        text.remove_prefix(1); // the ";"
        while (!text.empty() && is_http_white_space(text.front()))
            text.remove_prefix(1);
        // A name with no "=" before the next ";" is skipped, and a name with nothing after it ends
        // parsing.
        auto name_end = text.find_first_of(";=");
        auto name = ascii_lower(text.substr(0, name_end));
        text = name_end == std::string_view::npos ? std::string_view() : text.substr(name_end);
        if (text.empty())
            break;
        if (text.front() == ';')
            continue;
        text.remove_prefix(1); // the "="
        std::string value;
        if (!text.empty() && text.front() == '"') {
            // A quoted value keeps whatever collect_quoted_string returns, and unlike an unquoted
            // value it is kept even when empty.
            value = collect_quoted_string(text, QuotedEscapes::Any);
            text = text.substr(std::min(text.find(';'), text.size()));
        } else {
            auto value_end = text.find(';');
            // Unquoted values are trimmed: "charset= ;" gives an empty value, which is dropped.
            value = std::string(trim_http_white_space(text.substr(0, value_end)));
            text = value_end == std::string_view::npos ? std::string_view() : text.substr(value_end);
            if (value.empty())
                continue;
        }
        // mime.parameter(name) makes a repeated name keep its first value: "a=1;a=2" stores a=1.
        if (is_token(name) && std::ranges::all_of(value, is_quoted_string_char) && !mime.parameter(name))
            mime.parameters.emplace_back(std::move(name), std::move(value));
    }
    return mime;
}

}
