#include "text/rfc3339.hpp"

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
