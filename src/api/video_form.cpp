/*
 * Turns the new-video and video-update form fields into a checked VideoForm. The title is trimmed
 * and measured in code points, the optional texts are length-checked, scenes are parsed and
 * validated, and the thumbnail and uploaded flag are read. The update route then applies the
 * thumbnail-removal rule on top.
 */
#include "api/video_form.hpp"

#include "api/form_checks.hpp"
#include "http/request_body.hpp"
#include "i18n/translate.hpp"
#include "scenes/scene_checks.hpp"
#include "text/unicode_text.hpp"

namespace morvane {

namespace {

    // An absent field gives an empty optional rather than an error; a present one, even an empty
    // one, goes through the length check.
    Result<std::optional<std::string>> optional_text(FormData const& form, std::string_view field, std::size_t max)
    {
        auto const text = form_field(form, field);
        if (!text)
            return std::optional<std::string> {};
        return std::optional<std::string> { TRY(validate_text_length(text, field, max)) };
    }

}

Result<VideoForm> read_video_form(FormData const& form)
{
    VideoForm video;
    std::string const title(trim_unicode(form_field(form, "title").value_or("")));
    if (title.empty())
        return std::unexpected(AppError::validation(translate("nameRequired"), "title"));
    if (count_code_points(title) > max_name_chars)
        return std::unexpected(AppError::validation(
            translate_with_args("nameTooLong", { { "max", std::to_string(max_name_chars) } }), "title"));
    video.title = title;
    video.script = TRY(optional_text(form, "script", max_script_characters));
    video.transcript = TRY(optional_text(form, "transcript", max_transcript_characters));
    video.generation_result = TRY(optional_text(form, "generationResult", max_generation_characters));
    // Text that is not valid JSON is passed on as JSON null, so validate_scenes decides how it is
    // refused.
    if (auto const scenes = form_field(form, "scenes"))
        video.scenes = TRY(validate_scenes(try_parse_json(*scenes).value_or(Json(nullptr))));
    if (auto image = TRY(image_part(form, "thumbnail")))
        video.thumbnail = std::move(*image);
    // Any value other than exactly "1" or "0", or no field at all, leaves uploaded as VideoForm
    // sets it.
    auto const uploaded = form_field(form, "uploaded");
    if (uploaded == "1")
        video.uploaded = true;
    else if (uploaded == "0")
        video.uploaded = false;
    return video;
}

void apply_remove_thumbnail(FormData const& form, VideoForm& video_form)
{
    if (std::holds_alternative<KeepPicture>(video_form.thumbnail) && form_field(form, "removeThumbnail") == "1")
        video_form.thumbnail = RemovePicture {};
}

}
