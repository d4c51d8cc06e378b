#pragma once

// The one JSON facade of the program: ordered objects, strict parsing with a nesting
// limit and optional duplicate-key refusal, dumping that never throws.

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace morvane {

// Objects keep their keys in insertion order, on the wire and in files.
using Json = nlohmann::ordered_json;

struct JsonReadOptions {
    // Deeper documents are refused rather than risking the stack in later recursive walks.
    std::size_t max_depth { 512 };
    bool reject_duplicate_keys { false };
};

// Exactly one strict JSON value with optional JSON white space around it; the error is
// the parser's message.
std::expected<Json, std::string> parse_json(std::string_view text, JsonReadOptions options = {});

// Skips any number of leading UTF-8 byte-order marks (EF BB BF).
std::string_view skip_byte_order_marks(std::string_view text);

// Compact JSON: no white space, non-ASCII written as itself, non-finite numbers as null,
// invalid UTF-8 in texts replaced by U+FFFD.
std::string to_compact_json(Json const& value);

// Pretty JSON with a two-space indent, no trailing line feed.
std::string to_pretty_json(Json const& value);

// Typed reads that never throw.
std::string const* json_string(Json const& object, std::string_view key);
Json const* json_member(Json const& object, std::string_view key);

}
