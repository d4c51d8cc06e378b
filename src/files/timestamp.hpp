#pragma once

#include <chrono>
#include <string>

namespace morvane {

// Every time the backend writes: UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ", milliseconds truncated
// (towards the past, also before 1970).
std::string format_timestamp(std::chrono::system_clock::time_point time);

}
