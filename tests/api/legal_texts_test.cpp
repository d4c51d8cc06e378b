/*
 * Checks the built-in legal texts. Both agreement languages must follow the layout the interface
 * parses: capital headings numbered in sequence, and clause numbering it recognises. Both must
 * name the same version and date, and the notices must name each listed component.
 */
#include "api/legal_texts.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <vector>

using namespace morvane;

namespace {

// Decodes UTF-8 into code points with ICU's U8_NEXT; a negative value from an ill-formed sequence
// is pushed as converted.
std::vector<char32_t> code_points(std::string_view text)
{
    std::vector<char32_t> out;
    int32_t i = 0;
    auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

// Latin A to Z, Cyrillic А to Я, plus the Ukrainian capitals outside that range.
bool is_heading_capital(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= U'А' && c <= U'Я') || c == U'І' || c == U'Ї' || c == U'Є' || c == U'Ґ';
}

bool is_clause_letter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= U'а' && c <= U'я') || c == U'і' || c == U'ї';
}

bool is_digit(char32_t c)
{
    return c >= '0' && c <= '9';
}

// The interface's heading rule: digits, a dot, blanks, then two capital letters.
bool matches_heading_rule(std::vector<char32_t> const& line)
{
    // The number must be followed directly by a dot.
    std::size_t i = 0;
    while (i < line.size() && is_digit(line[i]))
        ++i;
    if (i == 0 || i >= line.size() || line[i] != '.')
        return false;
    // blanks is the index just past the dot, so i > blanks means at least one blank. For example,
    // in "3.  TERMS" the dot is at 1, blanks is 2, i stops at 4, and "TE" are capitals.
    std::size_t blanks = ++i;
    while (i < line.size() && line[i] == ' ')
        ++i;
    return i > blanks && i + 1 < line.size() && is_heading_capital(line[i]) && is_heading_capital(line[i + 1]);
}

// Numbered clauses such as "2.1. " or lettered ones such as "b) ".
bool matches_list_rule(std::vector<char32_t> const& line)
{
    // A lettered clause is one lower-case letter, ')' and a blank, as in "b) ".
    if (line.size() >= 3 && is_clause_letter(line[0]) && line[1] == ')' && line[2] == ' ')
        return true;
    std::size_t i = 0;
    bool any_group = false;
    // Each group is digits then a dot. "2.1. x" passes two groups and then needs a blank; "2.1x"
    // fails at the x.
    while (i < line.size() && is_digit(line[i])) {
        while (i < line.size() && is_digit(line[i]))
            ++i;
        if (i >= line.size() || line[i] != '.')
            return false;
        ++i;
        any_group = true;
    }
    return any_group && i < line.size() && line[i] == ' ';
}

std::vector<std::vector<std::string>> blocks_of(std::string_view text)
{
    // Starts with one empty block so the first line has somewhere to go. Runs of blank-only lines
    // make a single break, and a trailing empty block is dropped.
    std::vector<std::vector<std::string>> blocks(1);
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.find_first_not_of(' ') == std::string_view::npos) {
            if (!blocks.back().empty())
                blocks.emplace_back();
            continue;
        }
        blocks.back().emplace_back(line);
    }
    if (blocks.back().empty())
        blocks.pop_back();
    return blocks;
}

struct Layout {
    std::vector<int> heading_numbers;
};

Layout check_agreement_layout(std::string_view text)
{
    // No carriage return may appear anywhere in the text.
    EXPECT_EQ(text.find('\r'), std::string_view::npos);
    Layout layout;
    for (auto const& block : blocks_of(text)) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            auto line = code_points(block[i]);
            bool numbered = !line.empty() && is_digit(line[0]);
            // Any line whose second character is ')' counts as lettered, so a wrong letter in
            // front still meets the list check.
            bool lettered = line.size() > 1 && line[1] == ')';
            bool heading = matches_heading_rule(line);
            if (heading) {
                EXPECT_EQ(i, 0u) << "a heading opens its block: " << block[i];
                for (auto c : line)
                    EXPECT_FALSE(u_islower(static_cast<UChar32>(c))) << "headings are in capitals: " << block[i];
                // stoi reads the leading digits, which are the section number.
                layout.heading_numbers.push_back(std::stoi(block[i]));
            } else if (numbered || lettered) {
                EXPECT_TRUE(matches_list_rule(line)) << "clause numbering the interface reads: " << block[i];
                // "1. Text" would be neither a heading nor a clause of a section.
                if (numbered) {
                    // In "2.1. Text" the first dot is not the one before the blank; in "1. Text"
                    // they coincide, which is refused.
                    EXPECT_NE(block[i].find('.'), block[i].find(". "))
                        << "section-style number on a clause: " << block[i];
                }
            }
        }
    }
    return layout;
}

}

TEST(LegalTexts, EveryAgreementHeadingMatchesTheInterfaceRule)
{
    auto english = check_agreement_layout(eula_text(Language::En));
    auto ukrainian = check_agreement_layout(eula_text(Language::Uk));
    // At least five headings, numbered 1, 2, 3 and onward without gaps, with the same numbers in
    // Ukrainian.
    ASSERT_GE(english.heading_numbers.size(), 5u);
    for (std::size_t i = 0; i < english.heading_numbers.size(); ++i)
        EXPECT_EQ(english.heading_numbers[i], static_cast<int>(i + 1));
    EXPECT_EQ(english.heading_numbers, ukrainian.heading_numbers);
}

TEST(LegalTexts, AgreementsNameTheirVersionAndDate)
{
    EXPECT_EQ(eula_version, "2026-10-20.2");
    auto english = eula_text(Language::En);
    auto ukrainian = eula_text(Language::Uk);
    EXPECT_NE(english, ukrainian);
    EXPECT_NE(english.find("2026-10-20.2"), std::string_view::npos);
    EXPECT_NE(english.find("20 October 2026"), std::string_view::npos);
    EXPECT_NE(ukrainian.find("2026-10-20.2"), std::string_view::npos);
    EXPECT_NE(ukrainian.find("20 жовтня 2026"), std::string_view::npos);
}

TEST(LegalTexts, NoticesNameTheComponentsTheProgramIncludesOrDownloads)
{
    auto notices = notices_text();
    for (auto name : { "nlohmann/json", "PCRE2", "ICU", "OpenSSL", "libcurl", "Brotli", "GTK 4", "WebKitGTK",
             "GStreamer", "React", "React Router", "PixiJS", "Mediabunny", "Tailwind CSS", "Onest", "DejaVu Sans",
             "Noto Color Emoji", "uv", "Python", "faster-whisper", "CTranslate2", "NVIDIA CUDA" })
        EXPECT_NE(notices.find(name), std::string_view::npos) << name;
    // Tab characters are not allowed in the notices.
    EXPECT_EQ(notices.find('\t'), std::string_view::npos) << "columns are laid out with blanks";
}
