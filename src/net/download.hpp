#pragma once

// Downloads that carry no secret: one GET whose redirects are followed by our own rule,
// with time limits and cancellation.

#include <atomic>
#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace morvane {

struct DownloadLimits {
    std::chrono::milliseconds connect { std::chrono::seconds(30) };
    std::chrono::milliseconds total { std::chrono::minutes(15) };
    // A transfer slower than this many bytes a second for `low_speed_time` is given up.
    long low_speed_bytes { 1024 };
    std::chrono::seconds low_speed_time { 60 };
    int max_redirects { 8 };
};

// An address may be fetched when it is https, or when it has the very scheme, host and
// port of the configured base. In the program the base is https, so every hop is https;
// a test that sets a plain-http loopback base may be redirected only back to it.
bool download_address_allowed(std::string_view url, std::string_view base);

// One GET with redirects followed (each hop checked by the rule above). A status of 400
// to 599 is a failure. The error is a text for the user.
std::expected<std::string, std::string> download_bytes(
    std::string const& url, std::string const& base, DownloadLimits const& limits, std::atomic<bool> const* cancel);

}
