/*
 * Checks the splitting of speech text into chunks of at most 4000 characters, counted as
 * characters rather than bytes. Paragraphs are trimmed, blank ones dropped, and the rest joined by
 * line feeds while they fit. A paragraph too long for one piece is split into sentences joined by
 * blanks, and an overlong sentence into words joined by single blanks; a word is never cut. The
 * helpers speech_sentences, push_text_chunk with its FillingChunk, and first_word are tested
 * directly.
 */
#include "elevenlabs/speech_text.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace morvane;

namespace {

std::string letters(std::size_t count, char letter = 'a')
{
    return std::string(count, letter);
}

// `count` Cyrillic letters: two bytes each, one character each.
std::string cyrillic(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += "ж";
    return out;
}

using Chunks = std::vector<std::string>;

}

TEST(SpeechText, ParagraphsShareAChunkUpToTheLimitInCharacters)
{
    struct Case {
        char const* name;
        std::string text;
        Chunks expected;
    };
    // 2000 + 1 + 1999 is exactly 4000 and fits one chunk, while 2000 + 1 + 2000 is 4001 and
    // splits. The Cyrillic case is 4000 characters in 7999 bytes and still fits. No-break and em
    // spaces are trimmed like ASCII blanks.
    std::vector<Case> cases = {
        { "empty", "", {} },
        { "only white space and line ends", " \n\t\r\n\u3000\n", {} },
        { "one line of exactly the limit", letters(4000), { letters(4000) } },
        { "2000 + 1999 joined by a line feed", letters(2000) + "\n" + letters(1999, 'b'),
            { letters(2000) + "\n" + letters(1999, 'b') } },
        { "2000 + 2000 make two chunks", letters(2000) + "\n" + letters(2000, 'b'),
            { letters(2000), letters(2000, 'b') } },
        { "lengths count characters, not bytes", cyrillic(2000) + "\n" + cyrillic(1999),
            { cyrillic(2000) + "\n" + cyrillic(1999) } },
        { "CRLF, blank lines and surrounding blanks go", "  one \r\n\r\n\u00a0two\u2003\r\n", { "one\ntwo" } },
    };
    for (auto const& test : cases)
        EXPECT_EQ(split_speech_text(test.text), test.expected) << test.name;
}

TEST(SpeechText, LongParagraphIsCutIntoSentencesJoinedByBlanks)
{
    // 4,001 characters: no longer one piece, so its sentences are pushed one by one.
    auto first = letters(1999) + ".";
    auto second = letters(2000, 'b');
    auto paragraph = first + " " + second;
    ASSERT_EQ(paragraph.size(), 4001u);
    EXPECT_EQ(split_speech_text(paragraph), (Chunks { first, second }));

    // The first sentence joins the chunk that holds an earlier paragraph with a blank.
    auto text = std::string("Intro.") + "\n" + letters(3000) + ". " + letters(1500, 'c') + ".";
    EXPECT_EQ(split_speech_text(text), (Chunks { "Intro. " + letters(3000) + ".", letters(1500, 'c') + "." }));
}

TEST(SpeechText, OverlongSentenceGoesWordByWordAndAWordIsNeverCut)
{
    // Words are separated by runs of two spaces and a tab, which collapse to one blank. 800 words
    // give 3200 + 799 = 3999, and an 801st would make 4004. The remaining 200 words and "end" form
    // the second chunk.
    std::string sentence;
    for (int i = 0; i < 1000; ++i)
        sentence += "word  \t";
    sentence += "end";
    auto chunks = split_speech_text(sentence);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size(), 3999u); // 800 words and 799 single blanks
    EXPECT_EQ(chunks[0].find("  "), std::string::npos);
    EXPECT_EQ(chunks[1].substr(chunks[1].size() - 3), "end");

    // A 5000-letter word exceeds the limit yet stays whole in a chunk of its own, with "Short."
    // and "tail" on either side.
    auto word = letters(5000);
    EXPECT_EQ(split_speech_text("Short. " + word + " tail"), (Chunks { "Short.", word, "tail" }));
}

TEST(SpeechText, SentenceEndsOnlyAtMarksFollowedByWhiteSpace)
{
    struct Case {
        char const* text;
        std::vector<std::string_view> expected;
    };
    // A mark ends a sentence only when white space follows it, tab and no-break space included.
    // "3.14" and a quote after the full stop do not end one; a run such as "?!" or "..." stays
    // with its sentence, as does the single ellipsis character.
    std::vector<Case> cases = {
        { "Pi is 3.14 today. Yes", { "Pi is 3.14 today.", "Yes" } },
        { "He said \"Stop.\" Then left.", { "He said \"Stop.\" Then left." } },
        { "Really?! Yes", { "Really?!", "Yes" } },
        { "Wait… and see... ok", { "Wait…", "and see...", "ok" } },
        { "End of paragraph.", { "End of paragraph." } },
        { "Tab\tends.\tHere", { "Tab\tends.", "Here" } },
        { "No-break space ends.\u00a0Next", { "No-break space ends.", "Next" } },
    };
    for (auto const& test : cases)
        EXPECT_EQ(speech_sentences(test.text), test.expected) << test.text;
}

// "ab" and "cd" join with a blank to exactly 5. "e" would make 7, so "ab cd" is flushed and "e"
// starts afresh; its separator is used only when joining. "toolong" exceeds 5 by itself, so "e" is
// flushed. Pushing never moves the last piece into chunks.
TEST(SpeechText, PushNeverCutsAndStartsAFreshChunkWhenFull)
{
    Chunks chunks;
    FillingChunk filling;
    push_text_chunk(5, chunks, "ab", ' ', filling);
    push_text_chunk(5, chunks, "cd", ' ', filling); // "ab cd" is exactly 5
    push_text_chunk(5, chunks, "e", '\n', filling);
    push_text_chunk(5, chunks, "toolong", ' ', filling);
    EXPECT_EQ(chunks, (Chunks { "ab cd", "e" }));
    EXPECT_EQ(filling.text, "toolong");
    EXPECT_EQ(filling.length, 7u);
}

TEST(SpeechText, FirstWordSkipsLeadingWhiteSpace)
{
    // Leading blanks, including U+2003, are skipped. The word runs to the next white space, U+3000
    // included, so punctuation stays with it, and all-blank input gives an empty word.
    EXPECT_EQ(first_word("  text_to_speech. more"), "text_to_speech.");
    EXPECT_EQ(first_word("\u2003дозвіл\u3000x"), "дозвіл");
    EXPECT_EQ(first_word(" \t "), "");
}
