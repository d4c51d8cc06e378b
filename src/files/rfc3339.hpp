#pragma once

// Reading back the times the channels folder stores, for the version values of file URLs.

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane {

// Milliseconds since 1970-01-01T00:00:00Z (negative before it) of an RFC 3339 date-time
// ("2026-01-02T03:04:05.678Z", "…+02:00"); fractions below a millisecond are dropped.
// None for any other text.
std::optional<int64_t> parse_rfc3339_millis(std::string_view text);

}
