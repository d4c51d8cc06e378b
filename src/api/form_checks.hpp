#pragma once

// The small checks that the channel and video forms share. Counts are in characters
// (code points); "trimmed" means Unicode white space removed at both ends.

#include "error/app_error.hpp"
#include "http/api_request.hpp"
#include "http/message.hpp"
#include "http/request_body.hpp"
#include "store/picture_file.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

inline constexpr std::size_t max_name_chars = 100;
inline constexpr std::size_t max_image_bytes = 2097152;
// A script to speak as a voice-over or to align with a transcription.
inline constexpr std::size_t max_script_chars = 50000;

// A channel's display name: trimmed, 1 to 100 characters; none counts as empty.
// Errors: "nameRequired" or "nameTooLong" {max}, field "name".
Result<std::string> validate_name(std::optional<std::string_view> text);

// CR LF made LF, then trimmed, then at most `max_chars` characters; none counts as empty.
// Error: "textTooLong" {label (of "label." + field), max}, with the field.
Result<std::string> validate_text_length(
    std::optional<std::string_view> text, std::string_view field, std::size_t max_chars);

// The uploaded picture of the file part `field`: none when absent or empty; at most 2 MiB
// ("imageTooBig") and PNG, JPEG, GIF or WEBP by content ("imageFormats"), both with the
// field. The browser's file name and content type are not trusted.
using ImagePart = ImageData;
Result<std::optional<ImagePart>> image_part(FormData const& form, std::string_view field);

// Answers a stored picture as a file (whole or the requested byte range); no path, an
// extension that is not an image type, or a path that is not a readable file is
// NotFound "notFound.image".
Result<HttpResponse> find_image(ApiRequest const& request, std::optional<std::filesystem::path> const& path);

// The text field `name` of a form, or none.
std::optional<std::string_view> form_field(FormData const& form, std::string_view name);

}
