/*
 * Decodes text bytes into UTF-8 under a charset label, following the labels of the WHATWG Encoding
 * Standard. decode_text first lets a leading byte-order mark choose UTF-8 or UTF-16. Otherwise it
 * resolves the label through the sorted table to an Encoding, whose Decoder selects one of several
 * paths: repaired UTF-8, a local UTF-16 decoder, an ICU converter by name, a single replacement
 * character, or the user-defined mapping. Unknown labels and ICU failures fall back to repaired
 * UTF-8, so the result is meant to be valid UTF-8 for any input.
 */
#include "http/text_decoding.hpp"

#include "text/ascii_case.hpp"
#include "text/utf8_repair.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <utility>

namespace morvane {

namespace {

    constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

    // Selects which decoding path decode_text takes. Only Icu uses an ICU converter name.
    enum class Decoder : uint8_t {
        Utf8,
        Utf16Le,
        Utf16Be,
        Icu,
        Replacement,
        UserDefined,
    };

    struct Encoding {
        Decoder decoder;
        // Null for every decoder other than Icu.
        char const* icu_name; // for Decoder::Icu
    };

    struct Label {
        std::string_view label;
        Encoding encoding;
    };

    // Shared Encoding values for the table rows that need no ICU converter.
    constexpr Encoding utf8 { Decoder::Utf8, nullptr };
    constexpr Encoding utf16le { Decoder::Utf16Le, nullptr };
    constexpr Encoding utf16be { Decoder::Utf16Be, nullptr };

    // A table row that decodes through the ICU converter of this name.
    constexpr Encoding icu(char const* name)
    {
        return { Decoder::Icu, name };
    }

    // The labels of the WHATWG Encoding Standard, sorted for lookup.
    constexpr auto labels = std::to_array<Label>({
        { "866", icu("IBM866") },
        { "ansi_x3.4-1968", icu("windows-1252") },
        { "arabic", icu("ISO-8859-6") },
        { "ascii", icu("windows-1252") },
        { "asmo-708", icu("ISO-8859-6") },
        { "big5", icu("Big5-HKSCS") },
        { "big5-hkscs", icu("Big5-HKSCS") },
        { "chinese", icu("GB18030") },
        { "cn-big5", icu("Big5-HKSCS") },
        { "cp1250", icu("windows-1250") },
        { "cp1251", icu("windows-1251") },
        { "cp1252", icu("windows-1252") },
        { "cp1253", icu("windows-1253") },
        { "cp1254", icu("windows-1254") },
        { "cp1255", icu("windows-1255") },
        { "cp1256", icu("windows-1256") },
        { "cp1257", icu("windows-1257") },
        { "cp1258", icu("windows-1258") },
        { "cp819", icu("windows-1252") },
        { "cp866", icu("IBM866") },
        { "csbig5", icu("Big5-HKSCS") },
        { "cseuckr", icu("windows-949") },
        { "cseucpkdfmtjapanese", icu("EUC-JP") },
        { "csgb2312", icu("GB18030") },
        { "csibm866", icu("IBM866") },
        { "csiso2022jp", icu("ISO-2022-JP") },
        { "csiso2022kr", { Decoder::Replacement, nullptr } },
        { "csiso58gb231280", icu("GB18030") },
        { "csiso88596e", icu("ISO-8859-6") },
        { "csiso88596i", icu("ISO-8859-6") },
        { "csiso88598e", icu("ISO-8859-8") },
        { "csiso88598i", icu("ISO-8859-8") },
        { "csisolatin1", icu("windows-1252") },
        { "csisolatin2", icu("ISO-8859-2") },
        { "csisolatin3", icu("ISO-8859-3") },
        { "csisolatin4", icu("ISO-8859-4") },
        { "csisolatin5", icu("windows-1254") },
        { "csisolatin6", icu("ISO-8859-10") },
        { "csisolatin9", icu("ISO-8859-15") },
        { "csisolatinarabic", icu("ISO-8859-6") },
        { "csisolatincyrillic", icu("ISO-8859-5") },
        { "csisolatingreek", icu("ISO-8859-7") },
        { "csisolatinhebrew", icu("ISO-8859-8") },
        { "cskoi8r", icu("KOI8-R") },
        { "csksc56011987", icu("windows-949") },
        { "csmacintosh", icu("macintosh") },
        { "csshiftjis", icu("windows-31j") },
        { "csunicode", utf16le },
        { "cyrillic", icu("ISO-8859-5") },
        { "dos-874", icu("windows-874") },
        { "ecma-114", icu("ISO-8859-6") },
        { "ecma-118", icu("ISO-8859-7") },
        { "elot_928", icu("ISO-8859-7") },
        { "euc-jp", icu("EUC-JP") },
        { "euc-kr", icu("windows-949") },
        { "gb18030", icu("GB18030") },
        { "gb2312", icu("GB18030") },
        { "gb_2312", icu("GB18030") },
        { "gb_2312-80", icu("GB18030") },
        { "gbk", icu("GB18030") },
        { "greek", icu("ISO-8859-7") },
        { "greek8", icu("ISO-8859-7") },
        { "hebrew", icu("ISO-8859-8") },
        { "hz-gb-2312", { Decoder::Replacement, nullptr } },
        { "ibm819", icu("windows-1252") },
        { "ibm866", icu("IBM866") },
        { "iso-10646-ucs-2", utf16le },
        { "iso-2022-cn", { Decoder::Replacement, nullptr } },
        { "iso-2022-cn-ext", { Decoder::Replacement, nullptr } },
        { "iso-2022-jp", icu("ISO-2022-JP") },
        { "iso-2022-kr", { Decoder::Replacement, nullptr } },
        { "iso-8859-1", icu("windows-1252") },
        { "iso-8859-10", icu("ISO-8859-10") },
        { "iso-8859-11", icu("windows-874") },
        { "iso-8859-13", icu("ISO-8859-13") },
        { "iso-8859-14", icu("ISO-8859-14") },
        { "iso-8859-15", icu("ISO-8859-15") },
        { "iso-8859-16", icu("ISO-8859-16") },
        { "iso-8859-2", icu("ISO-8859-2") },
        { "iso-8859-3", icu("ISO-8859-3") },
        { "iso-8859-4", icu("ISO-8859-4") },
        { "iso-8859-5", icu("ISO-8859-5") },
        { "iso-8859-6", icu("ISO-8859-6") },
        { "iso-8859-6-e", icu("ISO-8859-6") },
        { "iso-8859-6-i", icu("ISO-8859-6") },
        { "iso-8859-7", icu("ISO-8859-7") },
        { "iso-8859-8", icu("ISO-8859-8") },
        { "iso-8859-8-e", icu("ISO-8859-8") },
        { "iso-8859-8-i", icu("ISO-8859-8") },
        { "iso-8859-9", icu("windows-1254") },
        { "iso-ir-100", icu("windows-1252") },
        { "iso-ir-101", icu("ISO-8859-2") },
        { "iso-ir-109", icu("ISO-8859-3") },
        { "iso-ir-110", icu("ISO-8859-4") },
        { "iso-ir-126", icu("ISO-8859-7") },
        { "iso-ir-127", icu("ISO-8859-6") },
        { "iso-ir-138", icu("ISO-8859-8") },
        { "iso-ir-144", icu("ISO-8859-5") },
        { "iso-ir-148", icu("windows-1254") },
        { "iso-ir-149", icu("windows-949") },
        { "iso-ir-157", icu("ISO-8859-10") },
        { "iso-ir-58", icu("GB18030") },
        { "iso8859-1", icu("windows-1252") },
        { "iso8859-10", icu("ISO-8859-10") },
        { "iso8859-11", icu("windows-874") },
        { "iso8859-13", icu("ISO-8859-13") },
        { "iso8859-14", icu("ISO-8859-14") },
        { "iso8859-15", icu("ISO-8859-15") },
        { "iso8859-2", icu("ISO-8859-2") },
        { "iso8859-3", icu("ISO-8859-3") },
        { "iso8859-4", icu("ISO-8859-4") },
        { "iso8859-5", icu("ISO-8859-5") },
        { "iso8859-6", icu("ISO-8859-6") },
        { "iso8859-7", icu("ISO-8859-7") },
        { "iso8859-8", icu("ISO-8859-8") },
        { "iso8859-9", icu("windows-1254") },
        { "iso88591", icu("windows-1252") },
        { "iso885910", icu("ISO-8859-10") },
        { "iso885911", icu("windows-874") },
        { "iso885913", icu("ISO-8859-13") },
        { "iso885914", icu("ISO-8859-14") },
        { "iso885915", icu("ISO-8859-15") },
        { "iso88592", icu("ISO-8859-2") },
        { "iso88593", icu("ISO-8859-3") },
        { "iso88594", icu("ISO-8859-4") },
        { "iso88595", icu("ISO-8859-5") },
        { "iso88596", icu("ISO-8859-6") },
        { "iso88597", icu("ISO-8859-7") },
        { "iso88598", icu("ISO-8859-8") },
        { "iso88599", icu("windows-1254") },
        { "iso_8859-1", icu("windows-1252") },
        { "iso_8859-15", icu("ISO-8859-15") },
        { "iso_8859-1:1987", icu("windows-1252") },
        { "iso_8859-2", icu("ISO-8859-2") },
        { "iso_8859-2:1987", icu("ISO-8859-2") },
        { "iso_8859-3", icu("ISO-8859-3") },
        { "iso_8859-3:1988", icu("ISO-8859-3") },
        { "iso_8859-4", icu("ISO-8859-4") },
        { "iso_8859-4:1988", icu("ISO-8859-4") },
        { "iso_8859-5", icu("ISO-8859-5") },
        { "iso_8859-5:1988", icu("ISO-8859-5") },
        { "iso_8859-6", icu("ISO-8859-6") },
        { "iso_8859-6:1987", icu("ISO-8859-6") },
        { "iso_8859-7", icu("ISO-8859-7") },
        { "iso_8859-7:1987", icu("ISO-8859-7") },
        { "iso_8859-8", icu("ISO-8859-8") },
        { "iso_8859-8:1988", icu("ISO-8859-8") },
        { "iso_8859-9", icu("windows-1254") },
        { "iso_8859-9:1989", icu("windows-1254") },
        { "koi", icu("KOI8-R") },
        { "koi8", icu("KOI8-R") },
        { "koi8-r", icu("KOI8-R") },
        { "koi8-ru", icu("KOI8-U") },
        { "koi8-u", icu("KOI8-U") },
        { "koi8_r", icu("KOI8-R") },
        { "korean", icu("windows-949") },
        { "ks_c_5601-1987", icu("windows-949") },
        { "ks_c_5601-1989", icu("windows-949") },
        { "ksc5601", icu("windows-949") },
        { "ksc_5601", icu("windows-949") },
        { "l1", icu("windows-1252") },
        { "l2", icu("ISO-8859-2") },
        { "l3", icu("ISO-8859-3") },
        { "l4", icu("ISO-8859-4") },
        { "l5", icu("windows-1254") },
        { "l6", icu("ISO-8859-10") },
        { "l9", icu("ISO-8859-15") },
        { "latin1", icu("windows-1252") },
        { "latin2", icu("ISO-8859-2") },
        { "latin3", icu("ISO-8859-3") },
        { "latin4", icu("ISO-8859-4") },
        { "latin5", icu("windows-1254") },
        { "latin6", icu("ISO-8859-10") },
        { "logical", icu("ISO-8859-8") },
        { "mac", icu("macintosh") },
        { "macintosh", icu("macintosh") },
        { "ms932", icu("windows-31j") },
        { "ms_kanji", icu("windows-31j") },
        { "replacement", { Decoder::Replacement, nullptr } },
        { "shift-jis", icu("windows-31j") },
        { "shift_jis", icu("windows-31j") },
        { "sjis", icu("windows-31j") },
        { "sun_eu_greek", icu("ISO-8859-7") },
        { "tis-620", icu("windows-874") },
        { "ucs-2", utf16le },
        { "unicode", utf16le },
        { "unicode-1-1-utf-8", utf8 },
        { "unicode11utf8", utf8 },
        { "unicode20utf8", utf8 },
        { "unicodefeff", utf16le },
        { "unicodefffe", utf16be },
        { "us-ascii", icu("windows-1252") },
        { "utf-16", utf16le },
        { "utf-16be", utf16be },
        { "utf-16le", utf16le },
        { "utf-8", utf8 },
        { "utf8", utf8 },
        { "visual", icu("ISO-8859-8") },
        { "windows-1250", icu("windows-1250") },
        { "windows-1251", icu("windows-1251") },
        { "windows-1252", icu("windows-1252") },
        { "windows-1253", icu("windows-1253") },
        { "windows-1254", icu("windows-1254") },
        { "windows-1255", icu("windows-1255") },
        { "windows-1256", icu("windows-1256") },
        { "windows-1257", icu("windows-1257") },
        { "windows-1258", icu("windows-1258") },
        { "windows-31j", icu("windows-31j") },
        { "windows-874", icu("windows-874") },
        { "windows-949", icu("windows-949") },
        { "x-cp1250", icu("windows-1250") },
        { "x-cp1251", icu("windows-1251") },
        { "x-cp1252", icu("windows-1252") },
        { "x-cp1253", icu("windows-1253") },
        { "x-cp1254", icu("windows-1254") },
        { "x-cp1255", icu("windows-1255") },
        { "x-cp1256", icu("windows-1256") },
        { "x-cp1257", icu("windows-1257") },
        { "x-cp1258", icu("windows-1258") },
        { "x-euc-jp", icu("EUC-JP") },
        { "x-gbk", icu("GB18030") },
        { "x-mac-cyrillic", icu("x-mac-cyrillic") },
        { "x-mac-roman", icu("macintosh") },
        { "x-mac-ukrainian", icu("x-mac-cyrillic") },
        { "x-sjis", icu("windows-31j") },
        { "x-unicode20utf8", utf8 },
        { "x-user-defined", { Decoder::UserDefined, nullptr } },
        { "x-x-big5", icu("Big5-HKSCS") },
    });

    // Copies the bytes and repairs invalid UTF-8 in place. It is the fallback on every path that
    // cannot decode.
    std::string utf8_text(std::string_view bytes)
    {
        std::string text(bytes);
        repair_utf8(text);
        return text;
    }

    // Space, tab, line feed, form feed and carriage return are what a label may carry around it.
    bool is_ascii_white_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    }

    // Example: ` Latin1 ` is trimmed to `Latin1` and lowered to `latin1`, which the table maps to
    // the ICU converter windows-1252.
    Encoding encoding_for_label(std::string_view label)
    {
        while (!label.empty() && is_ascii_white_space(label.front()))
            label.remove_prefix(1);
        while (!label.empty() && is_ascii_white_space(label.back()))
            label.remove_suffix(1);
        std::string const lower = ascii_lower(label);
        // Binary search by label. It relies on the table staying sorted in byte order, so a row
        // added out of order can silently fail to match.
        auto it = std::ranges::lower_bound(labels, std::string_view(lower), {}, &Label::label);
        // A label missing from the table decodes as UTF-8.
        if (it == labels.end() || it->label != lower)
            return utf8;
        return it->encoding;
    }

    // Lets unique_ptr close the converter on every return path.
    struct ConverterCloser {
        void operator()(UConverter* converter) const { ucnv_close(converter); }
    };

    std::string decode_with_icu(std::string_view bytes, char const* name)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name, &status));
        // A converter name ICU cannot open falls back to repaired UTF-8 of the raw bytes.
        if (U_FAILURE(status))
            return utf8_text(bytes);
        // Unassigned and malformed bytes alike become U+FFFD (ICU's default for some single-byte
        // tables is U+001A).
        status = U_ZERO_ERROR;
        // The substitute callback replaces each byte sequence that cannot be converted.
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
        // Converts the whole input in one call through the converter.
        icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
        std::string out;
        // A failed conversion also falls back to repaired UTF-8 rather than returning partial
        // text.
        if (U_FAILURE(status))
            return utf8_text(bytes);
        text.toUTF8String(out);
        return out;
    }

    // Appends one code point as one to four UTF-8 bytes. Example: 0xE9 gives 0xC0|3 = 0xC3, then
    // 0x80|0x29 = 0xA9.
    void append_utf8(std::string& out, char32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // The WHATWG UTF-16 decoder: a lone surrogate or an odd last byte is U+FFFD.
    std::string decode_utf16(std::string_view bytes, bool big_endian)
    {
        // Each two-byte unit gives at most three output bytes, so the input size is a close first
        // reservation.
        std::string out;
        out.reserve(bytes.size());
        auto unit_at = [&](std::size_t i) -> char16_t {
            auto first = static_cast<uint8_t>(bytes[i]);
            auto second = static_cast<uint8_t>(bytes[i + 1]);
            // Example: bytes 0x41 0x00 give unit 0x0041 in little-endian order and 0x4100 in
            // big-endian order.
            return big_endian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
        };
        std::size_t i = 0;
        // Steps by whole units only; an odd final byte is left for the check after the loop.
        for (; i + 1 < bytes.size(); i += 2) {
            char16_t unit = unit_at(i);
            // Units outside the surrogate range are code points of their own.
            if (unit < 0xD800 || unit > 0xDFFF) {
                append_utf8(out, unit);
                continue;
            }
            // A lead surrogate needs a complete following unit, which the i + 3 bound guarantees
            // before it is read.
            if (unit <= 0xDBFF && i + 3 < bytes.size()) {
                char16_t trail = unit_at(i + 2);
                if (trail >= 0xDC00 && trail <= 0xDFFF) {
                    // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    // The extra step of 2 consumes the trail unit.
                    append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (trail - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            // A lone trail surrogate, or a lead surrogate without a valid trail, becomes one
            // replacement character and uses up one unit.
            out += replacement_character;
        }
        // An odd byte left over at the end becomes one more replacement character.
        if (i < bytes.size())
            out += replacement_character;
        return out;
    }

    std::string decode_user_defined(std::string_view bytes)
    {
        icu::UnicodeString text;
        for (char c : bytes) {
            auto byte = static_cast<uint8_t>(c);
            // ASCII bytes stay as they are, and each higher byte maps into a private-use block:
            // 0x80 gives 0xF780 and 0xFF gives 0xF7FF.
            text.append(static_cast<UChar>(byte < 0x80 ? byte : 0xF780 + byte - 0x80));
        }
        std::string out;
        text.toUTF8String(out);
        return out;
    }

}

std::string decode_text(std::string_view bytes, std::string_view label)
{
    // A leading byte-order mark wins over the label and is dropped from the output: EF BB BF
    // selects UTF-8, FF FE little-endian UTF-16 and FE FF big-endian UTF-16.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return utf8_text(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return decode_utf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return decode_utf16(bytes.substr(2), true);

    auto encoding = encoding_for_label(label);
    switch (encoding.decoder) {
    case Decoder::Utf8:
        return utf8_text(bytes);
    case Decoder::Utf16Le:
        return decode_utf16(bytes, false);
    case Decoder::Utf16Be:
        return decode_utf16(bytes, true);
    case Decoder::Icu:
        return decode_with_icu(bytes, encoding.icu_name);
    case Decoder::Replacement:
        // Any non-empty input becomes exactly one replacement character, however long it is; empty
        // input stays empty.
        return bytes.empty() ? std::string() : std::string(replacement_character);
    case Decoder::UserDefined:
        return decode_user_defined(bytes);
    }
    // Reached only for a decoder value outside the listed enumerators, since the switch covers
    // each of them.
    return utf8_text(bytes);
}

}
