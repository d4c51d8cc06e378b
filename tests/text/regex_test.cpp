/*
 * Checks `Regex` and `with_unicode_words`: what counts as a word, where the class rewrite applies,
 * anchors and groups, and how matching steps through bad or empty input.
 */
#include "text/regex.hpp"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

std::vector<std::string> all_matches(Regex const& regex, std::string_view subject)
{
    std::vector<std::string> found;
    // Collects the text of every match in order.
    regex.for_each_match(subject, [&](RegexMatch const& match) { found.emplace_back(match.text()); });
    return found;
}

}

TEST(Regex, UnicodeWordsKeepCombiningMarksJoinersAndConnectors)
{
    Regex const words(with_unicode_words(R"(\w+)"));
    // U+0301 (stress mark), U+200D (zero width joiner), U+203F (undertie, a connector).
    EXPECT_EQ(all_matches(words, "за\u0301мок, x\u200Dy a\u203Fb ٣٤"),
        (std::vector<std::string> { "за\u0301мок", "x\u200Dy", "a\u203Fb", "٣٤" }));

    Regex const bounded(with_unicode_words(R"(\bмок\b)"));
    // The combining mark counts as a word character, so there is no word boundary between it and
    // "мок".
    EXPECT_FALSE(bounded.is_match("за\u0301мок"));
    EXPECT_TRUE(bounded.is_match("за мок!"));
    EXPECT_TRUE(Regex(with_unicode_words(R"(\Bмок)")).is_match("за\u0301мок"));
}

TEST(Regex, RewritesWordClassesOnlyWhereTheyMeanWords)
{
    EXPECT_EQ(with_unicode_words(R"([\w-]\d)"), R"([\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}-]\d)");
    // The escaped backslash, the \Q…\E quote and [[:alpha:]] are left alone. In "[]\w]", the first
    // ] is literal, so the \w after it is inside the class and is rewritten.
    EXPECT_EQ(with_unicode_words(R"(\\w\Q\w\E[]\w][[:alpha:]])"),
        R"(\\w\Q\w\E[]\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}][[:alpha:]])");
    EXPECT_TRUE(Regex(with_unicode_words(R"(^\W$)")).is_match("-"));
    EXPECT_FALSE(Regex(with_unicode_words(R"(^\W$)")).is_match("\u0301"));
}

TEST(Regex, DollarOnlyAtTheVeryEndAndGroupsReportTheirPart)
{
    Regex const line(R"(^(a)(x)?$)");
    EXPECT_TRUE(line.is_match("a"));
    // `$` matches only at the very end, not before a final newline.
    EXPECT_FALSE(line.is_match("a\n"));
    auto match = line.find("a");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->group(1), "a");
    EXPECT_EQ(match->group(2), std::nullopt);
    // An optional group that did not take part, and a group number past the last group, both give
    // nullopt.
    EXPECT_EQ(match->group(7), std::nullopt);
}

TEST(Regex, IllFormedUtf8NeverFailsAndEmptyMatchesMoveOn)
{
    Regex const digits("[0-9]+");
    // Bad bytes are skipped rather than failing, and they split the digit run in two.
    EXPECT_EQ(all_matches(digits,
                  "\xff"
                  "12\xc3"
                  "3"),
        (std::vector<std::string> { "12", "3" }));
    // Three empty matches: before "a", before "é" and at the end. An empty match moves ahead by a
    // whole character, not a byte.
    EXPECT_EQ(all_matches(Regex("x*"), "aé").size(), 3u);
    // A start position past the subject's end finds nothing.
    EXPECT_FALSE(digits.find("12", 3));
}
