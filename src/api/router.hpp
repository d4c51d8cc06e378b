#pragma once

// The one entry of the JSON API: pre-flight, path and query decoding, the program's route
// table, error answers and CORS headers on every answer.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "http/api_request.hpp"
#include "http/message.hpp"

#include <span>
#include <string>
#include <string_view>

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

// A row of a route table, matched by `find_route` (http/route_match.hpp): method "*"
// serves every method; OPTIONS never reaches a table. Rows must not overlap.
struct Route {
    std::string_view method;
    std::string_view pattern;
    RouteHandler handler;
};

// Never fails: handler errors, unknown paths and escaped exceptions become error answers.
// The program's table is in router.cpp; add rows there.
HttpResponse route_request(AppState const& state, HttpRequest request);

// The same over another table (tests drive the router's own steps with it).
HttpResponse route_request_with_table(AppState const& state, HttpRequest request, std::span<Route const> table);

}
