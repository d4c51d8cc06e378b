/*
 * Tests the JSON wrapper. parse_json returns either a Json value or an error text, and takes
 * options for a depth limit and for refusing duplicate keys. to_compact_json and to_pretty_json
 * dump values, and skip_byte_order_marks strips leading marks. Each test is a table of inputs and
 * expected outcomes, or checks built around a few constructed texts.
 */
#include "json/json.hpp"
#include <gtest/gtest.h>

using namespace morvane;

TEST(Json, ParsesStrictlyOneValue)
{
    struct Case {
        std::string_view text;
        bool ok;
    };
    // Only space, tab, CR and LF may surround the single value. A trailing comma, a comment, a
    // second value, an invalid UTF-8 byte inside a string and a trailing vertical tab are all
    // refused.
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
    // 100000 nested arrays exceed the default depth limit, so the parse fails rather than
    // descending that far; 100 levels pass.
    std::string deep(100000, '[');
    EXPECT_FALSE(parse_json(deep + std::string(100000, ']')).has_value());
    EXPECT_TRUE(parse_json(std::string(100, '[') + std::string(100, ']')).has_value());

    // Duplicates are accepted by default and refused on request, even in a nested object. Equal
    // keys in separate objects of an array are not duplicates.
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
    // Repeated byte order marks are all removed, not just the first.
    EXPECT_EQ(skip_byte_order_marks("\xEF\xBB\xBF\xEF\xBB\xBF{}"), "{}");
}

// The depth of a value is the number of containers around it; keys count as their values.
TEST(Json, DepthLimitStaysAtItsBoundary)
{
    struct Case {
        std::string_view text;
        bool ok;
    };
    // With max_depth 3, "[[[[]]]]" passes: its innermost empty array sits inside three containers.
    // "[[[[[]]]]]" puts one inside four and fails. "[[[1]]]" puts 1 at depth 3 and passes, while
    // "[[[[1]]]]" puts it at depth 4. In "[[{"a":[0]}]]" the 0 lies inside two arrays, an object
    // and an array, which is depth 4.
    Case const cases[] = {
        { "[[[[]]]]", true },
        { "[[[1]]]", true },
        { "[[[[1]]]]", false },
        { "[[[[[]]]]]", false },
        { R"({"a":{"a":{"a":{}}}})", true },
        { R"({"a":{"a":{"a":1}}})", true },
        { R"({"a":{"a":{"a":{"a":1}}}})", false },
        { R"([[{"a":[]}]])", true },
        { R"([[{"a":[0]}]])", false },
    };
    for (auto const& c : cases) {
        auto parsed = parse_json(c.text, { .max_depth = 3 });
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        if (!parsed) {
            // The refusal text names the limit that was crossed.
            EXPECT_EQ(parsed.error(), "nesting deeper than 3 levels") << c.text;
        }
    }
    // By the same counting, the default limit accepts 513 nested arrays, whose innermost sits at
    // depth 512, and refuses 514.
    EXPECT_TRUE(parse_json(std::string(513, '[') + std::string(513, ']')).has_value());
    EXPECT_FALSE(parse_json(std::string(514, '[') + std::string(514, ']')).has_value());
}

// Refusals carry the library's own message, as its plain parse gives it.
TEST(Json, SyntaxErrorsKeepTheLibrarysMessages)
{
    // Each input is first given to the library's throwing parse to capture its message, and
    // parse_json must fail with the same text. The inputs include an out-of-range number, a
    // truncated byte order mark and an invalid byte in a string.
    for (std::string_view text : { R"({"a":1,})", "[1] x", "", "1e999", "\xEF\xBB", "[\"\xff\"]", "{\"a\" 1}" }) {
        std::string expected;
        try {
            [[maybe_unused]] auto plain = Json::parse(text);
        } catch (Json::exception const& error) {
            expected = error.what();
        }
        auto parsed = parse_json(text);
        ASSERT_FALSE(parsed.has_value()) << text;
        EXPECT_EQ(parsed.error(), expected) << text;
    }
}

// Small objects are searched in place, wide ones through an index: both keep the text's
// order, give a repeated key its first place and last value, or refuse it when asked.
TEST(Json, RepeatedKeysInSmallAndWideObjects)
{
    // Widths 3 and 200 cover the small and wide objects described above. Keys run k{width} down to
    // k1, then k2 repeats with "again", then "z" holds its own k2, which is no duplicate. So the
    // size is width+1, and k2 keeps its first place: for width 3 the order is k3, k2, k1, which
    // puts k2 at index 1 = width-2, holding the last value "again".
    for (int width : { 3, 200 }) {
        std::string text = "{";
        for (int i = width; i > 0; --i)
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        text += "\"k2\":\"again\",\"z\":{\"k2\":0}}";

        auto parsed = parse_json(text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        ASSERT_EQ(parsed->size(), static_cast<std::size_t>(width) + 1);
        EXPECT_EQ(parsed->begin().key(), "k" + std::to_string(width));
        EXPECT_EQ((*parsed)["k2"], "again");
        EXPECT_EQ(std::next(parsed->begin(), width - 2).key(), "k2");
        EXPECT_EQ(std::prev(parsed->end()).key(), "z");

        auto refused = parse_json(text, { .reject_duplicate_keys = true });
        ASSERT_FALSE(refused.has_value());
        // With refusal on, the error quotes the repeated key.
        EXPECT_EQ(refused.error(), "duplicate key \"k2\"");
    }
}
