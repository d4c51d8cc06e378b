/*
 * Checks the URL decoders. split_request_path turns a path into percent-decoded segments, and
 * parse_form_urlencoded turns a form or query string into a map in which the last value of a key
 * wins.
 */
#include "http/url_decoding.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using Segments = std::vector<std::string>;

TEST(SplitRequestPath, SkipsEmptyPiecesAndDecodesEachSegment)
{
    struct Case {
        std::string_view path;
        Segments segments;
    };
    // Empty pieces between slashes are dropped, and + stays + in paths. Malformed escapes stay as
    // literal text, and bytes that are not valid UTF-8 become U+FFFD. A segment ends at &, and the
    // rest up to the next / is dropped; an empty segment left by & is kept.
    Case const cases[] = {
        { "/channels", { "channels" } },
        { "/channels/", { "channels" } },
        { "//channels//", { "channels" } },
        { "", {} },
        { "/", {} },
        { "/a+b", { "a+b" } },
        { "/a%2Bb", { "a+b" } },
        { "/a%20b", { "a b" } },
        { "/%e2%82%AC", { "\u20AC" } },
        { "/100%", { "100%" } },
        { "/%zz%4", { "%zz%4" } },
        { "/%FF", { "\uFFFD" } },
        { "/%C3", { "\uFFFD" } },
        { "/\xFF"
          "a",
            { "\uFFFDa" } },
        { "/a&b/c", { "a", "c" } },
        { "/%00", { std::string(1, '\0') } },
        { "/&x/y", { "", "y" } },
        { "/a=b", { "a=b" } },
    };
    for (auto const& test : cases)
        EXPECT_EQ(split_request_path(test.path), test.segments) << test.path;
}

TEST(ParseFormUrlencoded, PairsBlanksRepeatsAndEscapes)
{
    using Map = std::map<std::string, std::string>;
    struct Case {
        std::string_view text;
        Map pairs;
    };
    // Pairs are split on & and on the first =, and keys are decoded too. A key without = gets an
    // empty value, and later repeats win.
    Case const cases[] = {
        { "q=a+b", { { "q", "a b" } } },
        { "a=1&a=2", { { "a", "2" } } },
        { "flag", { { "flag", "" } } },
        { "&&x=1&", { { "x", "1" } } },
        { "x=a=b", { { "x", "a=b" } } },
        { "n%61me=%2B%zz", { { "name", "+%zz" } } },
        { "=v", { { "", "v" } } },
        { "k=%FF", { { "k", "\uFFFD" } } },
        { "", {} },
    };
    for (auto const& test : cases)
        EXPECT_EQ(parse_form_urlencoded(test.text), test.pairs) << test.text;
}
