/*
 * Checks `is_valid_utf8`, `replace_invalid_utf8` and in-place `repair_utf8` on the same table.
 */
#include "text/utf8_repair.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace morvane;

TEST(Utf8Repair, ReplacesEachMaximalIllFormedPart)
{
    struct Case {
        std::string_view bytes, repaired;
    };
    Case const cases[] = {
        { "Канал", "Канал" },
        { "a\xF0\x9F\x98"
          "b",
            "a\xEF\xBF\xBD"
            "b" },
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "ok\xFF", "ok\xEF\xBF\xBD" },
    };
    for (auto const& c : cases) {
        // A case counts as valid exactly when repairing leaves it unchanged, and `repair_utf8`
        // returns that same flag.
        EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.repaired);
        EXPECT_EQ(replace_invalid_utf8(c.bytes), c.repaired);
        std::string in_place(c.bytes);
        EXPECT_EQ(repair_utf8(in_place), c.bytes == c.repaired);
        EXPECT_EQ(in_place, c.repaired);
    }
}
