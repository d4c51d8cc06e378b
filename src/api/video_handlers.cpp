/*
 * Serves the video rows: each handler reads the video identifier from the first captured segment,
 * calls the store to list, create, update, find or delete, and shapes the answer with the
 * video_json builders. Form routes check the raw body size before parsing, then read and validate
 * the form. File routes hand the found file to serve_file_range. The editor routes check the
 * project document's shape before storing it, and join render and clip files into one list.
 */
#include "api/video_handlers.hpp"

#include "api/form_checks.hpp"
#include "api/video_form.hpp"
#include "api/video_json.hpp"
#include "files/file_io.hpp"
#include "files/file_types.hpp"
#include "files/name_parts.hpp"
#include "http/file_response.hpp"
#include "http/request_body.hpp"
#include "http/responses.hpp"
#include "i18n/translate.hpp"
#include "store/video_media.hpp"
#include "store/videos.hpp"
#include "text/natural_order.hpp"
#include "text/unicode_text.hpp"

#include <algorithm>

namespace morvane {

namespace fs = std::filesystem;

namespace {

    // Valid only for rows whose pattern begins with ":v", since params[0] is the first captured
    // segment.
    std::string const& video_id(VideoRouteContext const& route)
    {
        return route.params[0];
    }

    // Every file route answers through serve_file_range with the file's stored path, type and
    // size, passing the request along with them.
    Result<HttpResponse> serve_media(ApiRequest const& request, MediaFile const& file)
    {
        return serve_file_range(request, FileDescription { file.path, file.mime, file.size });
    }

    void sort_by_name(std::vector<MediaFile>& files)
    {
        sort_natural(files, [](MediaFile const& file) -> std::string_view { return file.name; });
    }

    // Linux's form of an absolute path: it starts at the root, and a NUL would cut it short.
    bool is_absolute_target(std::string_view path)
    {
        return path.starts_with('/') && path.find('\0') == std::string_view::npos;
    }

}

// Example: "Take.MP3" sniffed as audio/mpeg keeps ".mp3" when that extension maps to audio/mpeg,
// while "song.txt" sniffed as audio/wav gets ".wav". The extension is looked up as "a" plus the
// extension, in the form of a file name. Any sniffed type outside the five listed falls through to
// ".flac".
std::string audio_extension_for(std::string_view file_name, std::string_view sniffed_mime)
{
    std::string const extension = lower_case_full(file_extension(file_name));
    if (!extension.empty() && audio_mime_from_extension("a" + extension) == sniffed_mime)
        return extension;
    if (sniffed_mime == "audio/wav")
        return ".wav";
    if (sniffed_mime == "audio/ogg")
        return ".ogg";
    if (sniffed_mime == "audio/mp4")
        return ".m4a";
    if (sniffed_mime == "audio/aac")
        return ".aac";
    if (sniffed_mime == "audio/mpeg")
        return ".mp3";
    return ".flac";
}

// Accepts version as either an unsigned or a signed JSON integer equal to 1. A version of 1.0, "1"
// or a missing field is refused, as is a document without a clips array. No other field is looked
// at.
bool keep_if_version_one(Json const& document)
{
    if (!document.is_object())
        return false;
    auto const version = document.find("version");
    if (version == document.end() || !version->is_number_integer())
        return false;
    bool const one = version->is_number_unsigned() ? version->get<uint64_t>() == 1 : version->get<int64_t>() == 1;
    auto const clips = document.find("clips");
    return one && clips != document.end() && clips->is_array();
}

Result<HttpResponse> list_videos_answer(VideoRouteContext const& route)
{
    auto const videos = TRY(list_videos(route.root, route.channel_id));
    std::vector<Json> list;
    list.reserve(videos.size());
    for (auto const& video : videos)
        list.push_back(video_json(route.state, video));
    return json_response(list);
}

// The body size is checked before parsing, so an oversized request is refused without reading the
// form; the error names the thumbnail field.
Result<HttpResponse> create_video_answer(VideoRouteContext const& route)
{
    TRY(check_body_size(
        route.request.request.body.size(), new_video_form_limit, translate("imageTooBig"), "thumbnail"));
    auto const form = TRY(read_request_body(route.request));
    auto const video_form = TRY(read_video_form(form));
    auto const video = TRY(create_video(route.root, route.channel_id, video_form));
    return json_response(201, video_json(route.state, video));
}

Result<HttpResponse> get_video_answer(VideoRouteContext const& route)
{
    auto const video = TRY(get_video(route.root, route.channel_id, video_id(route)));
    return json_response(200, video_json(route.state, video));
}

Result<HttpResponse> update_video_answer(VideoRouteContext const& route)
{
    TRY(check_body_size(
        route.request.request.body.size(), video_update_form_limit, translate("imageTooBig"), "thumbnail"));
    auto const form = TRY(read_request_body(route.request));
    auto video_form = TRY(read_video_form(form));
    // Must follow read_video_form, because the removal rule only replaces a thumbnail still set to
    // KeepPicture, one that no picture part overwrote.
    apply_remove_thumbnail(form, video_form);
    auto const video = TRY(update_video(route.root, route.channel_id, video_id(route), video_form));
    return json_response(200, video_json(route.state, video));
}

Result<HttpResponse> list_audio_answer(VideoRouteContext const& route)
{
    auto files = TRY(list_audio_files(route.root, route.channel_id, video_id(route)));
    sort_by_name(files);
    // The joined audio's source names are read once and passed to every record; audio_json uses
    // them only for the joined file.
    auto const sources = TRY(read_merged_audio_info(route.root, route.channel_id, video_id(route)));
    std::vector<Json> list;
    list.reserve(files.size());
    for (auto const& file : files)
        list.push_back(audio_json(route.state, file, route.channel_id, video_id(route), sources));
    return json_response(list);
}

Result<HttpResponse> upload_audio(VideoRouteContext const& route)
{
    // Two limits apply. The whole request body is checked first, form overhead included, and then
    // the file part's own bytes against max_audio_bytes. A missing or empty file part is refused
    // as audioRequired.
    TRY(check_body_size(route.request.request.body.size(), audio_body_limit, translate("audioTooBig"), "audio"));
    auto const form = TRY(read_request_body(route.request));
    auto const part = form.files.find("file");
    if (part == form.files.end() || part->second.bytes.empty())
        return std::unexpected(AppError::validation(translate("audioRequired"), "audio"));
    auto const& file = part->second;
    if (file.bytes.size() > max_audio_bytes)
        return std::unexpected(AppError::validation(translate("audioTooBig"), "audio"));
    // Only the first 64 bytes are sniffed, or fewer if the file is shorter; any type the client
    // sent with the file is not used.
    auto const mime = sniff_audio_mime(std::string_view(file.bytes).substr(0, 64));
    if (!mime)
        return std::unexpected(
            AppError::validation(translate_with_args("audioUnsupported", { { "name", file.file_name } }), "audio"));
    auto const extension = audio_extension_for(file.file_name, *mime);
    auto const stored
        = TRY(store_audio_file(route.root, route.channel_id, video_id(route), file.file_name, extension, file.bytes));
    return json_response(201, audio_json(route.state, stored, route.channel_id, video_id(route), {}));
}

Result<HttpResponse> audio_file_answer(VideoRouteContext const& route)
{
    return serve_media(
        route.request, TRY(find_audio_file(route.root, route.channel_id, video_id(route), route.params[1])));
}

Result<HttpResponse> delete_audio_answer(VideoRouteContext const& route)
{
    TRY(delete_audio_file(route.root, route.channel_id, video_id(route), route.params[1]));
    return no_content();
}

Result<HttpResponse> list_images_answer(VideoRouteContext const& route)
{
    auto const images = TRY(list_images_with_size(route.root, route.channel_id, video_id(route)));
    std::vector<Json> list;
    list.reserve(images.size());
    for (auto const& image : images)
        list.push_back(image_json(route.state, image, route.channel_id, video_id(route)));
    return json_response(list);
}

Result<HttpResponse> image_file_answer(VideoRouteContext const& route)
{
    return serve_media(
        route.request, TRY(find_image_file(route.root, route.channel_id, video_id(route), route.params[1])));
}

Result<HttpResponse> save_image_copy(VideoRouteContext const& route)
{
    // Copies a stored image to an absolute path given in the JSON body. The path must be a string
    // that starts with "/" and holds no NUL; anything else is a 400.
    auto const body = TRY(parse_json_body(route.request.request.body));
    auto const path = body.find("path");
    if (path == body.end() || !path->is_string() || !is_absolute_target(path->get_ref<std::string const&>()))
        return std::unexpected(bad_request_error());
    fs::path const target(path->get<std::string>());
    auto const image = TRY(find_image_file(route.root, route.channel_id, video_id(route), route.params[1]));
    std::error_code error;
    // Copying a file onto itself is refused. When the target does not exist yet, equivalent sets
    // the error and returns false, so the copy goes ahead.
    if (fs::equivalent(image.path, target, error))
        return std::unexpected(bad_request_error());
    // The whole image is read into memory before the target is written.
    auto const bytes = read_file_bytes(image.path);
    if (!bytes)
        return std::unexpected(internal_from_io(bytes.error()));
    TRY(write_file_atomically(target, *bytes));
    return no_content();
}

Result<HttpResponse> clip_file_answer(VideoRouteContext const& route)
{
    return serve_media(
        route.request, TRY(find_clip_file(route.root, route.channel_id, video_id(route), route.params[1])));
}

Result<HttpResponse> thumbnail_answer(VideoRouteContext const& route)
{
    auto const path = TRY(video_thumbnail_path(route.root, route.channel_id, video_id(route)));
    return find_image(route.request, path);
}

Result<HttpResponse> read_editor_project_answer(VideoRouteContext const& route)
{
    // A video without a stored project answers {"project": null} rather than an error.
    auto project = TRY(read_editor_project(route.root, route.channel_id, video_id(route)));
    Json answer = Json::object();
    answer["project"] = project ? std::move(*project) : Json(nullptr);
    return json_response(200, answer);
}

Result<HttpResponse> write_editor_project_answer(VideoRouteContext const& route)
{
    auto const& body = route.request.request.body;
    // The size is checked before parsing. A body that is not JSON, or that fails
    // keep_if_version_one, gets projectInvalid as a 400.
    TRY(check_body_size(body.size(), editor_project_limit, translate("projectTooBig")));
    auto const document = try_parse_json(body);
    if (!document || !keep_if_version_one(*document))
        return std::unexpected(AppError::bad_request(translate("projectInvalid")));
    TRY(write_editor_project(route.root, route.channel_id, video_id(route), *document));
    return no_content();
}

Result<HttpResponse> editor_videos_answer(VideoRouteContext const& route)
{
    // Renders come first in natural name order, then clips in the order the store lists them.
    auto renders = TRY(list_render_files(route.root, route.channel_id, video_id(route)));
    sort_by_name(renders);
    auto const clips = TRY(list_clip_files(route.root, route.channel_id, video_id(route)));
    std::vector<Json> list;
    list.reserve(renders.size() + clips.size());
    for (auto const& render : renders)
        list.push_back(render_json(route.state, render, route.channel_id, video_id(route)));
    for (auto const& clip : clips) {
        // Clips get their id prefixed and their name rewritten: a clip with id "3" named
        // "intro.mp4" is listed with id "scene-3" and name "video/intro".
        auto item = clip_json(route.state, clip, route.channel_id, video_id(route));
        item["id"] = "scene-" + clip.id;
        item["name"] = "video/" + std::string(file_stem(clip.name));
        list.push_back(std::move(item));
    }
    return json_response(list);
}

Result<HttpResponse> render_file_answer(VideoRouteContext const& route)
{
    return serve_media(
        route.request, TRY(find_render_file(route.root, route.channel_id, video_id(route), route.params[1])));
}

}
