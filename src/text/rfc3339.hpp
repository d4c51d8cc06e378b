#pragma once

// RFC 3339 date-time text: the one form in which the backend writes a time, and the
// reading back of the times the channels folder stores (the version values of file URLs).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// Every time the backend writes: UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ", milliseconds truncated
// (towards the past, also before 1970).
std::string format_timestamp(std::chrono::system_clock::time_point time);

// Milliseconds since 1970-01-01T00:00:00Z (negative before it) of an RFC 3339 date-time
// ("2026-01-02T03:04:05.678Z", "…+02:00"); fractions below a millisecond are dropped.
// None for any other text.
std::optional<int64_t> parse_rfc3339_millis(std::string_view text);

}
