#pragma once

// The video row served by the voice-over module.

#include "api/video_route_context.hpp"

namespace morvane {

// POST {v}/audio/voiceover: 201 with the new audio file's record.
Result<HttpResponse> voiceover_answer(VideoRouteContext const& route);

}
