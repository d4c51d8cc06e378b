/*
 * Renders AppError as diagnostic text. debug_app_error writes the kind and its fields in the shape
 * Name(...). append_quoted puts each message in double quotes and escapes quotes, backslashes,
 * control characters, invisible characters and combining marks. ICU decodes the UTF-8 and decides
 * which characters count as printable. internal_from_io turns an OS error into an Internal error.
 */
#include "error/app_error.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace morvane {

AppError internal_from_io(std::error_code const& error)
{
    return AppError::internal(error.message() + " (os error " + std::to_string(error.value()) + ")");
}

namespace {

    bool is_printable(UChar32 c)
    {
        if (c == ' ')
            return true;
        switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return false;
        default:
            return true;
        }
    }

    void append_hex_escape(std::string& out, UChar32 c)
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        do {
            hex.insert(hex.begin(), digits[c & 0xF]);
            c >>= 4;
        } while (c != 0);
        out += "\\u{" + hex + "}";
    }

    void append_quoted(std::string& out, std::string_view text)
    {
        out += '"';
        auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
        int32_t const length = static_cast<int32_t>(text.size());
        for (int32_t i = 0; i < length;) {
            int32_t const start = i;
            UChar32 c;
            // U8_NEXT moves i past one character, or past an ill-formed sequence while giving a
            // negative c. start keeps the beginning so that a good character is copied from the
            // input bytes.
            U8_NEXT(bytes, i, length, c);
            bool const broken = c < 0;
            if (broken)
                c = 0xFFFD; // a broken byte sequence shows as the replacement character
            switch (c) {
            case '"':
                out += "\\\"";
                // Each escape case continues straight to the next character.
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case 0:
                out += "\\0";
                continue;
            default:
                break;
            }
            // Combining marks are written as codes rather than raw, so they cannot fuse with the
            // quote or the text before them. U+FFFD passes is_printable, so a broken sequence ends
            // up as the replacement character's three bytes.
            if (!is_printable(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND))
                append_hex_escape(out, c);
            else if (broken)
                out += "\xEF\xBF\xBD";
            else
                out.append(text.substr(start, i - start));
        }
        out += '"';
    }

}

std::string debug_app_error(AppError const& error)
{
    std::string out;
    auto one_text = [&](char const* name) {
        out = name;
        out += '(';
        append_quoted(out, error.message);
        out += ')';
    };
    switch (error.kind) {
    case AppError::Kind::Validation:
        out = "Validation(";
        append_quoted(out, error.message);
        out += ", ";
        // A Validation error without a field shows an empty quoted field.
        append_quoted(out, error.field.value_or(""));
        out += ')';
        break;
    case AppError::Kind::BadRequest:
        one_text("BadRequest");
        break;
    case AppError::Kind::NotFound:
        one_text("NotFound");
        break;
    case AppError::Kind::Storage:
        one_text("Storage");
        break;
    case AppError::Kind::Internal:
        one_text("Internal");
        break;
    case AppError::Kind::Status:
        out = "Status(" + std::to_string(error.code) + ", ";
        append_quoted(out, error.message);
        out += ", ";
        // The optional field is shown as Some("...") or None.
        if (error.field) {
            out += "Some(";
            append_quoted(out, *error.field);
            out += ')';
        } else {
            out += "None";
        }
        out += ')';
        break;
    }
    return out;
}

}
