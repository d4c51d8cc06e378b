/*
 * Formats a time point as UTC text with millisecond precision.
 */
#include "files/timestamp.hpp"

#include <cstdio>

namespace morvane {

std::string format_timestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    auto const ms = floor<milliseconds>(time);
    // Flooring to days keeps the time of day non-negative before 1970: one millisecond before the
    // epoch gives 1969-12-31T23:59:59.999Z.
    auto const day = floor<days>(ms);
    year_month_day const date { day };
    hh_mm_ss const clock { ms - day };
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
        static_cast<int>(clock.subseconds().count()));
    return text;
}

}
