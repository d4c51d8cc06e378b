#pragma once

// What handlers make of a request body: a JSON object, any JSON value, a size check, or a
// form with text fields and file parts.

#include "error/app_error.hpp"
#include "http/api_request.hpp"

#include "json/json.hpp"
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

struct FilePart {
    std::string file_name;
    std::string bytes; // the part's own content type is not kept: handlers sniff the bytes
};

// A name given twice keeps its last value; a text field and a file part may share a name.
struct FormData {
    std::map<std::string, std::string> fields;
    std::map<std::string, FilePart> files;
};

// The answer to a body or form that is not what the route reads: the translated
// `badRequest` text.
AppError bad_request_error();

// Exactly one JSON object (no leading byte-order mark); anything else is `badRequest`.
Result<Json> parse_json_body(std::string_view body);

// Any JSON value, or nothing when the bytes are not one strict JSON text.
std::optional<Json> try_parse_json(std::string_view bytes);

// 413 with the caller's (already translated) message and field when the body is longer
// than the limit; a body exactly as long as the limit passes.
Result<void> check_body_size(
    std::size_t length, std::size_t limit, std::string message, std::optional<std::string> field = std::nullopt);

// A URL-encoded or multipart/form-data body by its Content-Type; anything else, or a
// multipart body that cannot be read, is `badRequest`.
Result<FormData> read_request_body(ApiRequest const& request);

}
