/*
 * Dispatches a request under a channel's videos path. It resolves the storage root, checks that
 * the channel exists, then finds the first table row whose method and pattern match the remaining
 * segments and calls its handler with the captured segments. Every handler has the same plain
 * function pointer type. The upload rows therefore use templates that fix the upload kind at
 * compile time, and the two finish rows that need other arguments use captureless lambdas.
 */
#include "api/video_routes.hpp"

#include "api/gallery_upload.hpp"
#include "api/scene_handlers.hpp"
#include "api/transcription_routes.hpp"
#include "api/uploads.hpp"
#include "api/video_handlers.hpp"
#include "api/video_route_context.hpp"
#include "api/video_voiceover_route.hpp"
#include "http/route_match.hpp"
#include "i18n/translate.hpp"
#include "store/channels.hpp"
#include "store/storage_root.hpp"

#include <array>

namespace morvane {

namespace {

    struct VideoRoute {
        std::string_view method;
        std::string_view pattern; // segments after "videos"; ":name" captures one
        VideoRouteHandler handler;
    };

    // Each instantiation is a separate plain function, so the upload kind is bound without state
    // and the row still fits VideoRouteHandler. params[0] is the video and params[1] the upload
    // id.
    template<UploadKind kind>
    Result<HttpResponse> begin(VideoRouteContext const& r)
    {
        return begin_upload(r.state, r.root, r.channel_id, r.params[0], kind);
    }

    template<UploadKind kind>
    Result<HttpResponse> chunk(VideoRouteContext const& r)
    {
        return put_upload_chunk(r.state, r.request, r.channel_id, r.params[0], r.params[1], kind);
    }

    template<UploadKind kind>
    Result<HttpResponse> cancel(VideoRouteContext const& r)
    {
        return cancel_upload(r.state, r.channel_id, r.params[0], r.params[1], kind);
    }

    // First match wins: the literal rows of {v}/audio/... come before {v}/audio/:id.
    constexpr auto video_routes = std::to_array<VideoRoute>({
        { "GET", "", list_videos_answer },
        { "POST", "", create_video_answer },
        { "GET", ":v", get_video_answer },
        { "PATCH", ":v", update_video_answer },
        { "GET", ":v/audio", list_audio_answer },
        { "POST", ":v/audio", upload_audio },
        { "POST", ":v/audio/voiceover", voiceover_answer },
        { "POST", ":v/audio/transcribe", transcribe_existing_audio_answer },
        { "GET", ":v/audio/transcribe", transcription_job_answer },
        { "DELETE", ":v/audio/transcribe", cancel_transcription_answer },
        { "POST", ":v/audio/merged", begin<UploadKind::MergedAudio> },
        { "PUT", ":v/audio/merged/:id", chunk<UploadKind::MergedAudio> },
        { "POST", ":v/audio/merged/:id/finish",
            [](VideoRouteContext const& r) {
                // The merged-audio finish also takes the request, unlike the render finish below.
                return finish_merged_upload(r.state, r.request, r.root, r.channel_id, r.params[0], r.params[1]);
            } },
        { "DELETE", ":v/audio/merged/:id", cancel<UploadKind::MergedAudio> },
        { "POST", ":v/audio/transcribe/wav", begin<UploadKind::TranscribeAudio> },
        { "PUT", ":v/audio/transcribe/wav/:id", chunk<UploadKind::TranscribeAudio> },
        { "POST", ":v/audio/transcribe/wav/:id/finish", finish_transcribe_upload_answer },
        { "DELETE", ":v/audio/transcribe/wav/:id", cancel<UploadKind::TranscribeAudio> },
        { "GET", ":v/audio/:id/file", audio_file_answer },
        { "DELETE", ":v/audio/:id", delete_audio_answer },
        { "GET", ":v/images", list_images_answer },
        { "POST", ":v/images", upload_gallery_image },
        { "GET", ":v/images/:id/file", image_file_answer },
        { "DELETE", ":v/images/:id", delete_image_answer },
        { "POST", ":v/images/:id/save", save_image_copy },
        { "GET", ":v/videos/:id/file", clip_file_answer },
        { "DELETE", ":v/videos/:id", delete_clip_answer },
        { "GET", ":v/scenes", scene_list_answer },
        { "PUT", ":v/scenes", save_scenes_answer },
        { "PUT", ":v/scenes/prompts", save_scene_prompts_answer },
        { "DELETE", ":v/scenes/images/:id", delete_scene_image_answer },
        { "GET", ":v/thumbnail", thumbnail_answer },
        { "GET", ":v/editor/project", read_editor_project_answer },
        { "PUT", ":v/editor/project", write_editor_project_answer },
        { "GET", ":v/editor/videos", editor_videos_answer },
        { "GET", ":v/editor/videos/:id/file", render_file_answer },
        { "POST", ":v/editor/render", begin<UploadKind::Render> },
        { "PUT", ":v/editor/render/:id", chunk<UploadKind::Render> },
        { "POST", ":v/editor/render/:id/finish",
            [](VideoRouteContext const& r) {
                return finish_render_upload(r.state, r.root, r.channel_id, r.params[0], r.params[1]);
            } },
        { "DELETE", ":v/editor/render/:id", cancel<UploadKind::Render> },
    });

}

Result<HttpResponse> route_video_request(
    AppState const& state, ApiRequest const& request, std::string_view channel_id, std::span<std::string const> rest)
{
    // The channel is looked up before the route, so a request under an unknown channel fails with
    // get_channel's error even when no row would match.
    auto const root = TRY(storage_root(*state.config));
    auto const channel = TRY(get_channel(root, channel_id));
    // find_route gets the method and the segments after "videos"; when no row matches, the answer
    // is a 404 with notFound.route.
    auto found = find_route<VideoRoute>(video_routes, request.method, rest);
    if (!found)
        return std::unexpected(AppError::not_found(translate("notFound.route")));
    // The handler gets the stored channel's id rather than the raw path segment. The captured
    // params are moved into the context, which lives only for this call.
    return found->row.handler(VideoRouteContext { state, request, root, channel.id, std::move(found->match.params) });
}

}
