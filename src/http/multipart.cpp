/*
 * Splits a multipart/form-data body into its named parts and files them into a FormData.
 * read_multipart_form walks the body with one byte offset. It finds the first boundary line, then
 * for each part passes that offset to read_part_headers, which reads header lines up to the blank
 * line and takes the name, file name and charset from Content-Disposition and Content-Type. It
 * then searches for the next delimiter to cut out the part's content. Parts with a file name are
 * kept as raw bytes in files, and the others are decoded by their charset into fields; framing
 * that does not fit gives the badRequest error.
 */
#include "http/multipart.hpp"

#include "http/message.hpp"
#include "http/mime_type.hpp"
#include "http/quoted_string.hpp"
#include "http/text_decoding.hpp"
#include "http/url_decoding.hpp"
#include "text/ascii_case.hpp"
#include "text/utf8_repair.hpp"

#include <cstring>
#include <optional>

namespace morvane {

namespace {

    constexpr std::string_view crlf = "\r\n";

    // Returns the offset of needle within the whole haystack, not within the searched tail, and
    // searches only from `from` on. A start past the end gives npos, which keeps the length passed
    // to memmem from wrapping below zero.
    std::size_t find_bytes(std::string_view haystack, std::string_view needle, std::size_t from)
    {
        if (from > haystack.size())
            return std::string_view::npos;
        void const* found = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
        return found ? static_cast<std::size_t>(static_cast<char const*>(found) - haystack.data())
                     : std::string_view::npos;
    }

    // What a part's headers say. file_name is set only when Content-Disposition carries one, and
    // its presence alone makes the part a file; charset comes from the Content-Type parameter.
    struct PartHeaders {
        std::string name;
        std::optional<std::string> file_name;
        std::string charset;
    };

    // Strips only spaces and tabs, not line breaks or other white space.
    std::string_view trim_blanks(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    // One parameter value of Content-Disposition. Browsers quote names without escaping
    // backslashes (they percent-encode quotes instead), so only a backslash before a quote
    // is an escape; the raw bytes are otherwise kept.
    std::string read_disposition_value(std::string_view& text)
    {
        std::string value;
        // After a quoted value, anything up to the next semicolon is dropped. For example, `"a"
        // junk; name=b` still leaves `; name=b` for the caller's loop.
        if (!text.empty() && text.front() == '"') {
            value = collect_quoted_string(text, QuotedEscapes::QuoteOnly);
            auto semicolon = text.find(';');
            text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon);
            return value;
        }
        auto semicolon = text.find(';');
        // An unquoted value runs to the next semicolon, or to the end, with blanks trimmed. The
        // semicolon stays in text so that the caller's loop finds the next parameter.
        value = std::string(trim_blanks(text.substr(0, semicolon)));
        text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon);
        return value;
    }

    // filename*=charset'language'percent-encoded (RFC 5987).
    std::optional<std::string> decode_extended_value(std::string_view value)
    {
        // Example: `UTF-8'en'caf%C3%A9` splits at its two quotes. The text before the first quote
        // is the charset label, the language between the quotes is ignored, and the rest is
        // percent-decoded, then decoded as that charset. A value with fewer than two quotes gives
        // nothing.
        auto first = value.find('\'');
        if (first == std::string_view::npos)
            return std::nullopt;
        auto second = value.find('\'', first + 1);
        if (second == std::string_view::npos)
            return std::nullopt;
        return decode_text(percent_decode_bytes(value.substr(second + 1)), value.substr(0, first));
    }

    void read_content_disposition(std::string_view value, PartHeaders& headers)
    {
        // The disposition type before the first semicolon is not checked. With no parameters at
        // all, headers is left unchanged.
        auto semicolon = value.find(';');
        if (semicolon == std::string_view::npos)
            return;
        value.remove_prefix(semicolon);
        std::optional<std::string> extended_file_name;
        while (!value.empty()) {
            // value always starts at a semicolon here, and each pass consumes exactly that one.
            value.remove_prefix(1); // the ";"
            auto eq = value.find_first_of("=;");
            auto name = ascii_lower(trim_blanks(value.substr(0, eq)));
            value = eq == std::string_view::npos ? std::string_view() : value.substr(eq);
            // A parameter without `=` is skipped, and so is one whose `=` is missing before the
            // next semicolon.
            if (value.empty() || value.front() == ';')
                continue;
            value.remove_prefix(1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            auto parameter = read_disposition_value(value);
            // Raw bytes that are not valid UTF-8 are repaired before they are stored or decoded
            // further.
            repair_utf8(parameter);
            if (name == "name")
                headers.name = std::move(parameter);
            else if (name == "filename")
                headers.file_name = std::move(parameter);
            else if (name == "filename*")
                extended_file_name = decode_extended_value(parameter);
        }
        if (extended_file_name)
            headers.file_name = std::move(extended_file_name);
    }

    // The part's header lines up to the empty line; none when a line has no colon or the
    // headers never end.
    std::optional<PartHeaders> read_part_headers(std::string_view body, std::size_t& position)
    {
        // position moves past every line that is consumed, so on success it points at the first
        // content byte, just after the blank line.
        HeaderList lines;
        while (true) {
            auto end = find_bytes(body, crlf, position);
            if (end == std::string_view::npos)
                return std::nullopt;
            auto line = body.substr(position, end - position);
            position = end + crlf.size();
            if (line.empty())
                break;
            // A line starting with a blank continues the previous header, joined by one space. As
            // the very first line, it is instead checked as a header of its own.
            if ((line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
                lines.back().second += ' ';
                lines.back().second += trim_blanks(line);
                continue;
            }
            auto colon = line.find(':');
            // A line with no colon, or with an empty name before the colon, fails the whole part
            // and so the whole body.
            if (colon == std::string_view::npos || colon == 0)
                return std::nullopt;
            lines.emplace_back(
                std::string(trim_blanks(line.substr(0, colon))), std::string(trim_blanks(line.substr(colon + 1))));
        }

        PartHeaders headers;
        // Headers are applied in order. A repeated header overrides only the values it sets again.
        for (auto const& [name, value] : lines) {
            if (equals_ignoring_ascii_case(name, "Content-Disposition"))
                read_content_disposition(value, headers);
            else if (equals_ignoring_ascii_case(name, "Content-Type")) {
                if (auto mime = parse_mime_type(value)) {
                    if (auto charset = mime->parameter("charset"))
                        headers.charset = std::string(*charset);
                }
            }
        }
        return headers;
    }

}

Result<FormData> read_multipart_form(std::string_view body, std::string_view boundary)
{
    if (boundary.empty())
        return std::unexpected(bad_request_error());
    // Every boundary after the first must follow a line break, so the searched delimiter is CRLF,
    // `--` and the boundary; the first may open the body without the CRLF. Example: boundary `xy`
    // gives `\r\n--xy` and `--xy`.
    std::string delimiter = "\r\n--" + std::string(boundary);
    std::string_view first_delimiter = std::string_view(delimiter).substr(crlf.size());

    // The first boundary line may open the body or follow a preamble.
    std::size_t position;
    if (body.starts_with(first_delimiter))
        position = first_delimiter.size();
    else if (auto found = find_bytes(body, delimiter, 0); found != std::string_view::npos)
        position = found + delimiter.size();
    else
        return std::unexpected(bad_request_error());

    FormData form;
    while (true) {
        // position sits just past a delimiter, where `--` closes the body. Example:
        // `--xy\r\n...\r\n\r\nhi\r\n--xy--` yields the content `hi`, then stops here.
        if (body.substr(position, 2) == "--")
            return form; // the closing boundary; an epilogue is ignored
        // Blanks may follow a boundary before its line break. A body that ends without `--` fails
        // at the CRLF check.
        while (position < body.size() && (body[position] == ' ' || body[position] == '\t'))
            ++position;
        if (body.substr(position, crlf.size()) != crlf)
            return std::unexpected(bad_request_error());
        position += crlf.size();

        auto headers = read_part_headers(body, position);
        if (!headers)
            return std::unexpected(bad_request_error());
        std::string_view content;
        // Example: `...\r\n\r\n--xy` has the blank line's CRLF taken as the end of the headers, so
        // no CRLF is left before the boundary and the part is empty.
        if (body.substr(position).starts_with(first_delimiter)) {
            // An empty part written without the line break before the next boundary.
            position += first_delimiter.size();
        } else {
            // Content is every byte up to the next delimiter, so the CRLF in front of the boundary
            // belongs to the delimiter and not to the content.
            auto end = find_bytes(body, delimiter, position);
            if (end == std::string_view::npos)
                return std::unexpected(bad_request_error());
            content = body.substr(position, end - position);
            position = end + delimiter.size();
        }

        // A repeated name keeps only the last part of its kind, because of insert_or_assign.
        if (headers->file_name)
            form.files.insert_or_assign(
                headers->name, FilePart { std::move(*headers->file_name), std::string(content) });
        else
            form.fields.insert_or_assign(headers->name, decode_text(content, headers->charset));
    }
}

}
