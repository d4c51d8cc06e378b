#pragma once

// The one entry of the JSON API: pre-flight, path and query decoding, the route table,
// error answers and CORS headers on every answer.

#include "api/app_state.hpp"
#include "http/api_request.hpp"
#include "http/app_error.hpp"
#include "http/message.hpp"

#include <span>
#include <string>

namespace morvane {

// What a route's handler gets: the request, and the path segments that the row's
// pattern captured (":name" pieces in order, then whatever a trailing "*" matched).
struct RouteContext {
    AppState const& state;
    ApiRequest const& request;
    std::span<std::string const> params;
    std::span<std::string const> rest;
};

using RouteHandler = Result<HttpResponse> (*)(RouteContext const&);

// Never fails: handler errors, unknown paths and escaped exceptions become error answers.
HttpResponse route_request(AppState const& state, HttpRequest request);

}
