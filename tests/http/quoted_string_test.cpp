/*
 * Checks collect_quoted_string. It reads a quoted string from the front of a view, returns the
 * unescaped value, and moves the view to just after the closing quote.
 */
#include "http/quoted_string.hpp"

#include <gtest/gtest.h>

using namespace morvane;

TEST(CollectQuotedString, TakesEscapesByItsRuleAndStopsAfterTheClosingQuote)
{
    struct Case {
        std::string_view text;
        QuotedEscapes escapes;
        std::string_view value;
        std::string_view rest;
    };
    // With QuoteOnly, only \" is an escape, so Windows path backslashes are kept. An unclosed
    // string, or one ending in a lone backslash, takes the rest of the text.
    Case const cases[] = {
        { R"("plain"; next)", QuotedEscapes::Any, "plain", "; next" },
        { R"("a\"b\\c\d")", QuotedEscapes::Any, R"(a"b\cd)", "" },
        { R"("C:\dir\say \"hi\".wav";x)", QuotedEscapes::QuoteOnly, R"(C:\dir\say "hi".wav)", ";x" },
        { R"("unclosed; rest)", QuotedEscapes::Any, "unclosed; rest", "" },
        { R"("ends in \)", QuotedEscapes::Any, R"(ends in \)", "" },
        { R"("")", QuotedEscapes::QuoteOnly, "", "" },
    };
    for (auto const& test : cases) {
        auto text = test.text;
        EXPECT_EQ(collect_quoted_string(text, test.escapes), test.value) << test.text;
        EXPECT_EQ(text, test.rest) << test.text;
    }
}
