#pragma once

// The two video rows that start a transcription, as the video router calls them.

#include "api/video_routes.hpp"

namespace morvane {

// POST {v}/audio/transcribe: 202 with the new job.
Result<HttpResponse> transcribe_existing_audio_answer(VideoRouteContext const& route);

// POST {v}/audio/transcribe/wav/{id}/finish: 202 with the new job.
Result<HttpResponse> finish_transcribe_upload_answer(VideoRouteContext const& route);

}
