#pragma once

// What a file is, by its first bytes or by its extension. Both give the same fixed MIME
// texts, so the two can be compared.

#include <optional>
#include <string>
#include <string_view>

namespace morvane {

using MimeType = std::optional<std::string_view>; // points at a static text

MimeType sniff_audio_mime(std::string_view head);
MimeType sniff_image_mime(std::string_view head);

// The extension (by `file_extension`), fully lower-cased, looked up in a fixed table.
MimeType audio_mime_from_extension(std::string_view file_name);
MimeType image_mime_from_extension(std::string_view file_name);
MimeType video_mime_from_extension(std::string_view file_name);

// One of the three lookups above; media listings take it as their filter.
using MimeFilter = MimeType (*)(std::string_view file_name);

// ".jpg", ".png", ".gif" or ".webp" for the image types; ".img" for anything else.
std::string_view extension_from_mime(std::string_view mime);

}
