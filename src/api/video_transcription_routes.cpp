/*
 * Answers two transcription routes of a video by handing the channel and the first route parameter
 * to the job store. One returns the job as JSON, and the other cancels it and answers with no
 * content.
 */
#include "api/video_job_routes.hpp"
#include "http/responses.hpp"
#include "transcribe/transcription_jobs.hpp"

namespace morvane {

Result<HttpResponse> transcription_job_answer(VideoRouteContext const& route)
{
    return json_response(get_transcription_job(*route.state.transcription, route.channel_id, route.params[0]));
}

Result<HttpResponse> cancel_transcription_answer(VideoRouteContext const& route)
{
    cancel_transcription(*route.state.transcription, route.channel_id, route.params[0]);
    return no_content();
}

}
