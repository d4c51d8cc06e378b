/*
 * Checks `natural_cmp` and `sort_natural` against a table of pairs. Each pair is checked both
 * ways, so it also proves the order is antisymmetric.
 */
#include "text/natural_order.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

using namespace morvane;

TEST(NaturalCmp, ComparesCaseInsensitivelyWithDigitRunsByValue)
{
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    Case const cases[] = {
        { "file2", "file10", -1 },
        { "File10", "file10", 0 },
        { "a01", "a1", 0 },
        { "0", "000", 0 },
        { "a", "a1", -1 },
        { "a1b", "a01c", -1 },
        { "a1", "ab", -1 },
        { "Ярик", "ярик", 0 },
        { "ΣΑΣ", "σας", 0 }, // full mapping: a word-final capital sigma lowers to ς
        { "İ", "i̇", 0 }, // one character becomes two
        { "x99999999999999999999999", "x100000000000000000000000", -1 },
        { "٣", "4", 1 }, // only ASCII digits count as digits
        { "", "", 0 },
        { "", "a", -1 },
    };
    for (auto const& c : cases) {
        auto const order = natural_cmp(c.a, c.b);
        // Only the sign of the result matters, so it is folded to -1, 0 or 1.
        int const got = order < 0 ? -1 : (order > 0 ? 1 : 0);
        EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
        auto const reverse = natural_cmp(c.b, c.a);
        EXPECT_EQ(reverse < 0 ? -1 : (reverse > 0 ? 1 : 0), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(NaturalCmp, SortIsStable)
{
    // "A1" and "a01" compare equal. A stable sort therefore keeps them in input order, A1 first.
    std::vector<std::string> names { "a10", "a9", "A1", "a01" };
    sort_natural(names, [](std::string const& s) -> std::string_view { return s; });
    EXPECT_EQ(names, (std::vector<std::string> { "A1", "a01", "a9", "a10" }));
}
