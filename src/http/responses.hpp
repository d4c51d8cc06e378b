#pragma once

// The builders of every answer that is not a file: JSON, the empty 204, the CORS headers
// and the pre-flight answer.

#include "http/message.hpp"

#include "json/json.hpp"
#include <cstdint>
#include <vector>

namespace morvane {

inline constexpr std::string_view json_content_type = "application/json; charset=utf-8";

// The value as compact JSON with the JSON content type.
HttpResponse json_response(uint16_t status, Json const& value);
// 200 with a JSON array of the values, in list order.
HttpResponse json_response(std::vector<Json> const& values);

// 204, no headers, empty body.
HttpResponse no_content();

// Lets the page, which runs under its own origin, read every answer and its range headers.
void add_cors_headers(HttpResponse& response);

// The answer to every OPTIONS request, before the CORS headers are added.
HttpResponse preflight_response();

}
