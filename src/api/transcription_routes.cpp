/*
 * Connects the transcription routes of one video to the request checks and the job registry. The
 * first path parameter is always the video id, and the finish route's second one is the upload id.
 * Starting a job answers 202 with its JSON form. Reading answers 200 with the job or null, and
 * cancelling always answers 204.
 */
#include "api/transcription_routes.hpp"

#include "api/transcription_requests.hpp"
#include "api/uploads.hpp"
#include "http/responses.hpp"
#include "store/video_media.hpp"
#include "store/videos.hpp"
#include "transcribe/job_json.hpp"
#include "transcribe/transcription_jobs.hpp"

namespace morvane {

HttpResponse json_response(std::optional<TranscriptionJob> const& job)
{
    // An absent job answers 200 with JSON null rather than 404, so the page can poll one address
    // for both cases.
    return json_response(200, job ? job_to_json(*job) : Json(nullptr));
}

Result<HttpResponse> transcribe_existing_audio_answer(VideoRouteContext const& route)
{
    auto const& video_id = route.params[0];
    // The lambda runs only after the script check inside `transcribe_existing_audio`, and only
    // then are the audio list and the folder read.
    auto job = TRY(transcribe_existing_audio(
        route.state, route.request.request.body, route.channel_id, video_id, [&]() -> Result<VideoAudio> {
            auto files = TRY(list_audio_files(route.root, route.channel_id, video_id));
            auto folder = TRY(video_dir(route.root, route.channel_id, video_id));
            return VideoAudio { std::move(folder), std::move(files) };
        }));
    return json_response(202, job_to_json(job));
}

Result<HttpResponse> finish_transcribe_upload_answer(VideoRouteContext const& route)
{
    auto const& video_id = route.params[0];
    // Taking the upload out first means a second finish of the same id gets "not found". From here
    // on, the part file is either handed to the job or deleted by `finish_transcribe_upload`.
    auto part
        = TRY(finish_upload(route.state, route.channel_id, video_id, route.params[1], UploadKind::TranscribeAudio));
    auto job = TRY(finish_transcribe_upload(route.state, route.request.request.body, route.channel_id, video_id, part));
    return json_response(202, job_to_json(job));
}

Result<HttpResponse> transcription_job_answer(VideoRouteContext const& route)
{
    return json_response(get_transcription_job(*route.state.transcription, route.channel_id, route.params[0]));
}

Result<HttpResponse> cancel_transcription_answer(VideoRouteContext const& route)
{
    // Cancelling a video with no job is not an error, so the answer is the same either way.
    cancel_transcription(*route.state.transcription, route.channel_id, route.params[0]);
    return no_content();
}

}
