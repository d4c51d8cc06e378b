#pragma once

// One JSON request per input line, one JSON answer per output line:
//   {"id": any, "method": "GET", "uri": "/health", "headers": [["Range", "bytes=0-9"]], "body_b64": "..."}
//   {"id": same, "status": 200, "headers": [[name, value], ...], "body_b64": "..."}

#include "http/message.hpp"

#include "json/json.hpp"
#include <expected>
#include <string>
#include <string_view>

namespace morvane::pipe {

struct PipeRequest {
    Json id;
    HttpRequest request;
};

struct PipeLineError {
    std::string message;
    Json id; // null when the line had none to answer to
};

std::expected<PipeRequest, PipeLineError> parse_pipe_request(std::string_view line);

// The answer line, without its line feed.
std::string format_pipe_answer(Json const& id, HttpResponse const& response);

}
