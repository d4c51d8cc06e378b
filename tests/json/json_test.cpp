#include "json/json.hpp"
#include <gtest/gtest.h>

using namespace morvane;

TEST(Json, ParsesStrictlyOneValue)
{
    struct Case {
        std::string_view text;
        bool ok;
    };
    Case const cases[] = {
        { R"({"a":1})", true },
        { " \t\r\n[1,2] \n", true },
        { "", false },
        { "{} {}", false },
        { R"({"a":1,})", false },
        { "// c\n{}", false },
        { "\"\xff\"", false },
        { "{\"a\":1}\v", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_json(c.text).has_value(), c.ok) << c.text;
}

TEST(Json, RefusesDeepNestingAndDuplicatesWhenAsked)
{
    std::string deep(100000, '[');
    EXPECT_FALSE(parse_json(deep + std::string(100000, ']')).has_value());
    EXPECT_TRUE(parse_json(std::string(100, '[') + std::string(100, ']')).has_value());

    auto dup = R"({"a":{"b":1,"b":2}})";
    EXPECT_TRUE(parse_json(dup).has_value());
    EXPECT_FALSE(parse_json(dup, { .reject_duplicate_keys = true }).has_value());
    EXPECT_TRUE(parse_json(R"([{"a":1},{"a":2}])", { .reject_duplicate_keys = true }).has_value());
}

TEST(Json, DumpsKeysInOrderAndNeverThrows)
{
    Json value = Json::object();
    value["z"] = "Канал";
    value["a"] = std::nan("");
    value["bad"] = std::string("\xff\x01");
    EXPECT_EQ(to_compact_json(value), "{\"z\":\"Канал\",\"a\":null,\"bad\":\"\xEF\xBF\xBD\\u0001\"}");
    EXPECT_EQ(to_pretty_json(Json::object()), "{}");
    EXPECT_EQ(skip_byte_order_marks("\xEF\xBB\xBF\xEF\xBB\xBF{}"), "{}");
}
