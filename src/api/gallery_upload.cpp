/*
 * Accepts one picture into a video's gallery. The raw body size is checked before parsing. The
 * "file" part must then be present, non-empty, within the image limit and an image by its first
 * bytes. The video must also have a scene that the file's stored name matches. Only then is the
 * picture saved, and the answer is 201 with its record.
 */
#include "api/gallery_upload.hpp"

#include "api/video_json.hpp"
#include "files/file_types.hpp"
#include "http/request_body.hpp"
#include "http/responses.hpp"
#include "i18n/translate.hpp"
#include "scenes/media_matching.hpp"
#include "store/scene_store.hpp"

namespace morvane {

namespace {

    constexpr std::size_t sniffed_bytes = 16;

    AppError refusal(std::string_view key, std::string const& file_name)
    {
        return AppError::validation(translate_with_args(key, { { "name", file_name } }), "images");
    }

}

Result<HttpResponse> upload_gallery_image(VideoRouteContext const& route)
{
    auto const& video_id = route.params[0];
    // Checked on the raw body before parsing, so an oversized request is refused without reading
    // the form.
    TRY(check_body_size(route.request.request.body.size(), gallery_body_limit, translate("galleryTooBig"), "images"));
    auto const form = TRY(read_request_body(route.request));
    auto const part = form.files.find("file");
    if (part == form.files.end() || part->second.bytes.empty())
        return std::unexpected(AppError::validation(translate("galleryRequired"), "images"));
    auto const& file = part->second;
    if (file.bytes.size() > max_gallery_image_bytes)
        return std::unexpected(AppError::validation(translate("galleryTooBig"), "images"));
    // Only the leading bytes are handed to the sniffer, so the type rests on the file's start
    // alone.
    auto const mime = sniff_image_mime(std::string_view(file.bytes).substr(0, sniffed_bytes));
    if (!mime)
        return std::unexpected(refusal("galleryUnsupported", file.file_name));

    // A video without scenes refuses every picture, since none could be tied to a scene.
    auto const scenes = TRY(read_scenes(route.root, route.channel_id, video_id));
    if (scenes.empty())
        return std::unexpected(refusal("imageNoScenes", file.file_name));
    // The stem the file will be stored under, so that the stored file keeps its scene.
    if (!match_file_to_scene(scenes, gallery_stored_stem(file.file_name, *mime)))
        return std::unexpected(refusal("imageNoScene", file.file_name));

    auto const stored
        = TRY(save_gallery_image(route.root, route.channel_id, video_id, file.file_name, *mime, file.bytes));
    return json_response(201, image_json(route.state, stored, route.channel_id, video_id));
}

}
