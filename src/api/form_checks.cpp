/*
 * Holds the form helpers that channel and video handlers share. The name and text checks trim and
 * count code points, and image_part checks an upload's size and its type sniffed from the bytes.
 * find_image serves a stored picture only when its extension names an image type and it is a
 * regular file. Check failures are validation errors carrying the field; a missing picture is
 * NotFound.
 */
#include "api/form_checks.hpp"

#include "files/file_types.hpp"
#include "http/file_response.hpp"
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "text/unicode_text.hpp"

#include <sys/stat.h>

namespace morvane {

Result<std::string> validate_name(std::optional<std::string_view> text)
{
    // A missing name and a whitespace-only name both give nameRequired. Length is counted after
    // trimming, so surrounding spaces never make a name too long.
    std::string_view const name = trim_unicode(text.value_or(""));
    if (name.empty())
        return std::unexpected(AppError::validation(translate("nameRequired"), "name"));
    if (count_code_points(name) > max_name_chars)
        return std::unexpected(
            AppError::validation(translate_with_args("nameTooLong", { { "max", max_name_chars } }), "name"));
    return std::string(name);
}

Result<std::string> validate_text_length(
    std::optional<std::string_view> text, std::string_view field, std::size_t max_chars)
{
    // Line endings are unified before trimming and counting, so each CR LF counts as one
    // character.
    std::string const unified = crlf_to_lf(text.value_or(""));
    std::string normalised(trim_unicode(unified));
    if (count_code_points(normalised) <= max_chars)
        return normalised;
    std::string const label = translate("label." + std::string(field));
    return std::unexpected(AppError::validation(
        translate_with_args("textTooLong", { { "label", label }, { "max", max_chars } }), std::string(field)));
}

Result<std::optional<ImagePart>> image_part(FormData const& form, std::string_view field)
{
    auto const it = form.files.find(std::string(field));
    // An empty file part counts as no picture, so a form with an unselected file field passes.
    if (it == form.files.end() || it->second.bytes.empty())
        return std::optional<ImagePart> {};
    auto const& bytes = it->second.bytes;
    if (bytes.size() > max_image_bytes)
        return std::unexpected(AppError::validation(translate("imageTooBig"), std::string(field)));
    // The size check runs first, so an oversized file is refused as too big whatever its type.
    auto const mime = sniff_image_mime(bytes);
    if (!mime)
        return std::unexpected(AppError::validation(translate("imageFormats"), std::string(field)));
    return std::optional(ImagePart { std::string(*mime), bytes });
}

Result<HttpResponse> find_image(ApiRequest const& request, std::optional<std::filesystem::path> const& path)
{
    if (!path)
        return std::unexpected(not_found_error("image"));
    auto const mime = image_mime_from_extension(path->filename().string());
    if (!mime)
        return std::unexpected(not_found_error("image"));
    struct stat info { };
    // Only a regular file: a folder is no picture, and a pipe would block the request.
    if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::unexpected(not_found_error("image"));
    return serve_file_range(
        request, FileDescription { *path, std::string(*mime), static_cast<uint64_t>(info.st_size) });
}

std::optional<std::string_view> form_field(FormData const& form, std::string_view name)
{
    auto const it = form.fields.find(std::string(name));
    if (it == form.fields.end())
        return std::nullopt;
    return it->second;
}

}
