#pragma once

// Every request below /channels/{c}/videos: the checks made before any row (a configured
// channels folder, an existing one, an existing channel), then the video route table.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "http/api_request.hpp"
#include "http/message.hpp"

#include <span>
#include <string>
#include <string_view>

namespace morvane {

// `rest`: the decoded segments after "videos" (possibly none).
Result<HttpResponse> route_video_request(
    AppState const& state, ApiRequest const& request, std::string_view channel_id, std::span<std::string const> rest);

}
