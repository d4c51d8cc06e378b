#pragma once

// The publishing calendar's data: for every visible channel with a publishing period and a
// published video, the period, the last publication and the next video to publish.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "http/message.hpp"

namespace morvane {

// GET /schedule: 200 with the entries in channel order.
Result<HttpResponse> get_schedule(AppState const& state);

}
