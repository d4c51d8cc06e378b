#pragma once

// The video rows of transcription, as the video router calls them.

#include "api/video_route_context.hpp"
#include "transcribe/transcription_state.hpp"

#include <optional>

namespace morvane {

// POST {v}/audio/transcribe: 202 with the new job.
Result<HttpResponse> transcribe_existing_audio_answer(VideoRouteContext const& route);

// POST {v}/audio/transcribe/wav/{id}/finish: 202 with the new job.
Result<HttpResponse> finish_transcribe_upload_answer(VideoRouteContext const& route);

// GET {v}/audio/transcribe: 200 with the video's job, or null.
Result<HttpResponse> transcription_job_answer(VideoRouteContext const& route);

// DELETE {v}/audio/transcribe: 204, always.
Result<HttpResponse> cancel_transcription_answer(VideoRouteContext const& route);

// 200 with the job's JSON form, or null when there is no job.
HttpResponse json_response(std::optional<TranscriptionJob> const& job);

}
