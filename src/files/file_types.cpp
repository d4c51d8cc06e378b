/*
 * Identifies media from a file's first bytes, by fixed signatures at fixed offsets, or from its
 * name, by looking the lower-cased extension up in small tables. Both ways return views of the
 * same string literals, so a sniffed type and a type from the extension compare equal as text.
 * Reads go through has_at, which checks the length, except where a caller has already proved the
 * bytes present.
 */
#include "files/file_types.hpp"

#include "files/name_parts.hpp"
#include "text/unicode_text.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace morvane {

namespace {

    using namespace std::string_view_literals;

    using ExtensionTable = std::initializer_list<std::pair<std::string_view, std::string_view>>;

    uint8_t byte_at(std::string_view data, std::size_t offset)
    {
        return static_cast<uint8_t>(data[offset]);
    }

    bool has_at(std::string_view data, std::size_t offset, std::string_view expected)
    {
        // False when the data is too short, so a signature test on a truncated head simply fails.
        return data.size() >= offset + expected.size() && data.substr(offset, expected.size()) == expected;
    }

    uint32_t read_u32_be(std::string_view data, std::size_t offset)
    {
        return (uint32_t { byte_at(data, offset) } << 24) | (uint32_t { byte_at(data, offset + 1) } << 16)
            | (uint32_t { byte_at(data, offset + 2) } << 8) | uint32_t { byte_at(data, offset + 3) };
    }

    MimeType sniff_ogg(std::string_view data)
    {
        // Only these three texts at byte 28 count. The last literal is split after \x7F because a
        // hex escape would otherwise take the following F as one more digit.
        if (has_at(data, 28, "OpusHead") || has_at(data, 28, "\x01vorbis"sv)
            || has_at(data, 28,
                "\x7F"
                "FLAC"sv))
            return "audio/ogg"sv;
        return std::nullopt;
    }

    // An ISO media file is audio when its major or a compatible brand names an audio book or track.
    MimeType sniff_ftyp(std::string_view data)
    {
        // The first four bytes give the box length, clamped to the data so the brand loop stays
        // inside a truncated head. A length of 24 has the slots at 16 and 20 checked, and offset
        // 12 never is.
        std::size_t const box_size = std::min<std::size_t>(read_u32_be(data, 0), data.size());
        auto is_audio_brand
            = [&](std::size_t offset) { return has_at(data, offset, "M4A ") || has_at(data, offset, "M4B "); };
        if (is_audio_brand(8))
            return "audio/mp4"sv;
        if (box_size >= 20)
            for (std::size_t offset = 16; offset + 4 <= box_size && offset + 4 <= data.size(); offset += 4)
                if (is_audio_brand(offset))
                    return "audio/mp4"sv;
        return std::nullopt;
    }

    MimeType lookup_extension(std::string_view file_name, ExtensionTable table)
    {
        // ".hidden" and names without a point give an empty extension and so none; "report." gives
        // ".", which no table holds.
        std::string_view const extension = file_extension(file_name);
        if (extension.empty())
            return std::nullopt;
        std::string const lowered = lower_case_full(extension);
        for (auto const& [known, mime] : table)
            if (lowered == known)
                return mime;
        return std::nullopt;
    }

}

MimeType sniff_audio_mime(std::string_view data)
{
    if (has_at(data, 0, "ID3"))
        return "audio/mpeg"sv;
    if (data.size() >= 4) {
        if (has_at(data, 0, "fLaC"))
            return "audio/flac"sv;
        if (has_at(data, 0, "RIFF") && has_at(data, 8, "WAVE"))
            return "audio/wav"sv;
        if (has_at(data, 0, "OggS"))
            return sniff_ogg(data);
        if (data.size() >= 8 && has_at(data, 4, "ftyp"))
            return sniff_ftyp(data);
    }
    // A leading 0xFF is judged by its second byte alone. 0xF1 passes the first test since 0xF1 &
    // 0xF6 is 0xF0. 0xFB fails it (0xF2), but it is at least 0xE0 and has a bit of 0x06 set, so it
    // gives audio/mpeg.
    if (data.size() >= 2 && byte_at(data, 0) == 0xFF) {
        uint8_t const b = byte_at(data, 1);
        if ((b & 0xF6) == 0xF0)
            return "audio/aac"sv;
        if (b >= 0xE0 && (b & 0x06) != 0)
            return "audio/mpeg"sv;
    }
    return std::nullopt;
}

MimeType sniff_image_mime(std::string_view data)
{
    if (has_at(data, 0, "\x89PNG"sv))
        return "image/png"sv;
    if (has_at(data, 0, "\xFF\xD8\xFF"sv))
        return "image/jpeg"sv;
    if (has_at(data, 0, "GIF8"))
        return "image/gif"sv;
    if (has_at(data, 0, "RIFF") && has_at(data, 8, "WEBP"))
        return "image/webp"sv;
    return std::nullopt;
}

MimeType audio_mime_from_extension(std::string_view file_name)
{
    return lookup_extension(file_name,
        { { ".mp3", "audio/mpeg" }, { ".wav", "audio/wav" }, { ".ogg", "audio/ogg" }, { ".oga", "audio/ogg" },
            { ".opus", "audio/ogg" }, { ".m4a", "audio/mp4" }, { ".aac", "audio/aac" }, { ".flac", "audio/flac" } });
}

MimeType image_mime_from_extension(std::string_view file_name)
{
    return lookup_extension(file_name,
        { { ".png", "image/png" }, { ".jpg", "image/jpeg" }, { ".jpeg", "image/jpeg" }, { ".gif", "image/gif" },
            { ".webp", "image/webp" } });
}

MimeType video_mime_from_extension(std::string_view file_name)
{
    return lookup_extension(file_name,
        { { ".mp4", "video/mp4" }, { ".m4v", "video/mp4" }, { ".mov", "video/quicktime" }, { ".webm", "video/webm" },
            { ".ogv", "video/ogg" } });
}

// Only the four image types have an extension here, and image/jpeg gives ".jpg". Audio and video
// types fall to ".img" like any unknown text.
std::string_view extension_from_mime(std::string_view mime)
{
    if (mime == "image/jpeg")
        return ".jpg";
    if (mime == "image/png")
        return ".png";
    if (mime == "image/gif")
        return ".gif";
    if (mime == "image/webp")
        return ".webp";
    return ".img";
}

}
