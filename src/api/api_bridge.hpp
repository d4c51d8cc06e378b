#pragma once

// Between the window host's api scheme and the router: each request becomes one task on
// the blocking pool and is answered exactly once. Knows nothing of GTK; the host marshals
// the answer back to its own main loop inside the responder.

#include "api/app_state.hpp"
#include "http/message.hpp"

#include <functional>
#include <memory>

namespace morvane {

using Responder = std::move_only_function<void(HttpResponse)>;

// Returns at once. The responder is called exactly once, on a pool thread, with the
// router's answer, or with an Internal answer when anything escapes it.
void spawn_api_request(std::shared_ptr<AppState const> state, HttpRequest request, Responder responder);

// The task body: the router's answer, never an exception.
HttpResponse answer_api_request(AppState const& state, HttpRequest request);

}
