/*
 * Checks RFC 3339 parsing into milliseconds since 1970 and UTC formatting with millisecond
 * precision.
 */
#include "text/rfc3339.hpp"

#include <chrono>
#include <gtest/gtest.h>

using namespace morvane;

TEST(ParseRfc3339, GivesMillisecondsSince1970)
{
    struct Case {
        std::string_view text;
        std::optional<int64_t> expected;
    };
    Case const cases[] = {
        { "1970-01-01T00:00:01.500Z", 1500 },
        { "2026-12-16T03:24:50.123Z", 1797391490123 },
        { "2026-12-16T05:24:50.1239+02:00", 1797391490123 },
        { "2024-02-29t00:00:00z", 1709164800000 },
        { "1969-12-31T23:59:59.000Z", -1000 },
        { "2023-02-29T00:00:00Z", std::nullopt },
        { "2026-12-16T03:24:50", std::nullopt },
        { "2026-12-16T03:24:50.Z", std::nullopt },
        { "2026-12-16T24:00:00Z", std::nullopt },
        { "not a time", std::nullopt },
        { "", std::nullopt },
        { "2026-12-16T03:24:50Z ", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_rfc3339_millis(c.text), c.expected) << c.text;
}

TEST(Timestamp, UtcWithTruncatedMilliseconds)
{
    using namespace std::chrono;
    struct Case {
        system_clock::time_point time;
        std::string_view text;
    };
    Case const cases[] = {
        { system_clock::time_point(milliseconds(1500)), "1970-01-01T00:00:01.500Z" },
        { system_clock::time_point(microseconds(900)), "1970-01-01T00:00:00.000Z" },
        { system_clock::time_point(milliseconds(-1)), "1969-12-31T23:59:59.999Z" },
        { system_clock::time_point(microseconds(-1500)), "1969-12-31T23:59:59.998Z" },
        { sys_days(2024y / February / 29) + 23h + 59min + 59s + 999ms + 999us, "2024-02-29T23:59:59.999Z" },
        { sys_days(1700y / March / 1) + 1ms, "1700-03-01T00:00:00.001Z" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(format_timestamp(c.time), c.text);
}
