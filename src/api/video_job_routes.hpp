#pragma once

// The video rows served by the voice-over and transcription modules.

#include "api/video_routes.hpp"

namespace morvane {

// POST {v}/audio/voiceover: 201 with the new audio file's record.
Result<HttpResponse> voiceover_answer(VideoRouteContext const& route);

// GET {v}/audio/transcribe: 200 with the video's job, or null.
Result<HttpResponse> transcription_job_answer(VideoRouteContext const& route);

// DELETE {v}/audio/transcribe: 204, always.
Result<HttpResponse> cancel_transcription_answer(VideoRouteContext const& route);

}
