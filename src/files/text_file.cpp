/*
 * Converts line ends around the atomic writer and the byte reader. Only CR LF pairs and LFs
 * change; a lone CR passes through both ways untouched.
 */
#include "files/text_file.hpp"

#include "files/file_io.hpp"
#include "text/utf8_repair.hpp"

#include "json/json.hpp"

namespace morvane {

namespace {

    std::string to_crlf(std::string_view text)
    {
        std::string out;
        out.reserve(text.size() + text.size() / 16);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue; // the LF that follows writes the pair
            // So "a\r\nb\nc\r" becomes "a\r\nb\r\nc\r": both line ends come out as one pair each,
            // and the final lone CR stays.
            if (text[i] == '\n')
                out += '\r';
            out += text[i];
        }
        return out;
    }

    std::string to_lf(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Only the CR of a pair is dropped: "\r\r\n" gives "\r\n", because the first CR is
            // lone.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            out += text[i];
        }
        return out;
    }

}

Result<void> write_text_file(std::filesystem::path const& path, std::string_view text)
{
    return write_file_atomically(path, to_crlf(text));
}

Result<std::optional<std::string>> read_optional_text(std::filesystem::path const& path)
{
    auto bytes = read_file_bytes(path);
    if (!bytes) {
        if (bytes.error() == std::errc::no_such_file_or_directory)
            return std::optional<std::string> {};
        return std::unexpected(internal_from_io(bytes.error()));
    }
    // Unlike the JSON reader, this one replaces damaged UTF-8 rather than refusing it, so the
    // result of repair_utf8 is not checked.
    repair_utf8(*bytes);
    return std::optional<std::string> { to_lf(skip_byte_order_marks(*bytes)) };
}

}
