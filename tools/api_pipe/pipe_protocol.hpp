#pragma once

// One JSON request per input line, one JSON answer per output line:
//   {"id": any, "method": "GET", "uri": "/health", "headers": [["Range", "bytes=0-9"]], "body_b64": "..."}
//   {"id": same, "status": 200, "headers": [[name, value], ...], "body_b64": "..."}
//   {"id": same, "status": 200, "headers": [...], "body_b64": "<what was read>", "error": "..."}

#include "http/message.hpp"

#include "json/json.hpp"
#include <expected>
#include <functional>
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

// Writes the answer line, without its line feed, in pieces: a file body is read and
// encoded a piece at a time, never held whole. When the file fails midway (it ended
// before its promised length), the line closes with an "error" member after the bytes
// sent so far, so that no reader takes a shortened file for the whole one.
void write_pipe_answer(
    Json const& id, HttpResponse const& response, std::function<void(std::string_view)> const& write);

}
