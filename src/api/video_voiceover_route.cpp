/*
 * Serves the voice-over route: the video's folder is resolved, the voice-over is synthesized into
 * it, and the new audio file's record is answered with 201.
 */
#include "api/video_voiceover_route.hpp"

#include "api/video_json.hpp"
#include "api/voiceover.hpp"
#include "http/responses.hpp"
#include "store/identifiers.hpp"
#include "store/video_media.hpp"
#include "store/videos.hpp"

namespace morvane {

Result<HttpResponse> voiceover_answer(VideoRouteContext const& route)
{
    auto const& video_id = route.params[0];
    // The folder is resolved before any synthesis, so an unknown video fails without a call to the
    // speech service.
    auto const folder = TRY(video_dir(route.root, route.channel_id, video_id));
    auto const path
        = TRY(create_voiceover(route.state, route.request.request.body, route.root, route.channel_id, folder));
    // The new file is found again by the media id made from its file name, which gives the stored
    // record that the answer needs.
    auto const stored
        = TRY(find_audio_file(route.root, route.channel_id, video_id, media_id(path.filename().string())));
    auto const sources = TRY(read_merged_audio_info(route.root, route.channel_id, video_id));
    return json_response(201, audio_json(route.state, stored, route.channel_id, video_id, sources));
}

}
