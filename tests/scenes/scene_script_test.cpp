/*
 * Checks how a pasted answer is parsed into ParsedScene entries. parse_scene_script first repairs
 * invalid UTF-8, then splits the text into blocks at lines of three or more dashes. It hands each
 * block's lines to parse_scene_block. A block yields a scene only when it has an IMAGE marker with
 * a number that fits and at least one non-empty prompt. The last tests check that large
 * pathological input gives no scenes and finishes quickly.
 */
#include "scenes/scene_script.hpp"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

std::optional<ParsedScene> block(std::vector<std::string_view> lines)
{
    return parse_scene_block(lines);
}

// The prompt line is added because a block needs a prompt before its marker number is reported at
// all.
std::optional<uint64_t> marker_number(std::string_view line)
{
    auto scene = block({ line, "ImagePrompt: x" });
    return scene ? std::optional(scene->number) : std::nullopt;
}

}

TEST(SceneScript, ReadsTheImageMarkerAsAWordOfItsOwn)
{
    struct Case {
        std::string_view line;
        std::optional<uint64_t> number;
    };
    // The marker is matched without case and may carry an optional "#". It may be wrapped in
    // markdown, and the gaps may be Unicode spaces. The number must stand as a word of its own and
    // fit in 64 bits, so "12a", "MYIMAGE", a combining mark after the digit, or an overflow give
    // no number.
    Case const cases[] = {
        { "IMAGE 12", 12 },
        { "image #12", 12 },
        { "**Image # 12**", 12 },
        { "IMAGE#12", 12 },
        { "### image\u00A0#\u20037 — the bridge", 7 },
        { "IMAGE 18446744073709551615", 18446744073709551615ull },
        { "IMAGE 12a", std::nullopt },
        { "MYIMAGE 12", std::nullopt },
        { "IMAGE twelve", std::nullopt },
        { "IMAGE 1\u0301", std::nullopt },
        { "IMAGE 99999999999999999999", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(marker_number(c.line), c.number) << c.line;
}

TEST(SceneScript, FirstMarkerDecidesEvenWhenItOverflows)
{
    // Only the first marker counts, even in the middle of a line. If it overflows, the block gives
    // nothing rather than moving on to "IMAGE 3".
    EXPECT_FALSE(block({ "IMAGE 99999999999999999999", "IMAGE 3", "ImagePrompt: x" }));
    EXPECT_EQ(block({ "Some IMAGE 4 and IMAGE 5", "IMAGE 6", "ImagePrompt: x" })->number, 4u);
}

TEST(SceneScript, ReadsLabelsWithTheirDecorationsInAnyCase)
{
    struct Case {
        std::string_view line;
        std::optional<std::string> image_prompt;
    };
    // Labels are matched without case. They may be surrounded by markdown characters, with the
    // colon inside or outside the bold, and the value is trimmed of tabs and Unicode spaces.
    // Decoration right after the colon is dropped but trailing "**" stays. A label split into two
    // words, or preceded by other text, is not recognised, and the animation prompt alone still
    // makes the block valid.
    Case const cases[] = {
        { "ImagePrompt: wide", "wide" },
        { "**ImagePrompt:** wide", "wide" },
        { "**ImagePrompt**: wide", "wide" },
        { "- imageprompt : wide", "wide" },
        { "> _IMAGEPROMPT_:_ wide **", "wide **" },
        { "\u3000# ImagePrompt:\twide\u00A0", "wide" },
        { "Image Prompt: wide", std::nullopt },
        { "Промпт: wide", std::nullopt },
        { "Note ImagePrompt: wide", std::nullopt },
    };
    for (auto const& c : cases) {
        auto scene = block({ "IMAGE 1", c.line, "ImageAnimationPrompt: pan" });
        ASSERT_TRUE(scene) << c.line;
        EXPECT_EQ(scene->image_prompt, c.image_prompt) << c.line;
    }
    auto decorated = block({ "IMAGE 1", "### ImageAnimationPrompt: slow zoom", "SENTENCE: The end." });
    ASSERT_TRUE(decorated);
    EXPECT_EQ(decorated->image_animation_prompt, "slow zoom");
    EXPECT_EQ(decorated->sentence, "The end.");
}

TEST(SceneScript, ValuesRunOnUntilABlankOrFieldLine)
{
    // An empty label value is filled by the next run of lines after blank lines. Each line is
    // trimmed and the lines are joined with "\n" until a blank line or a label line.
    auto late_start = block(
        { "IMAGE #3", "ImagePrompt:", "", "a frozen river", "  at dawn ", "", "ImageAnimationPrompt: slow pan" });
    EXPECT_EQ(late_start, (ParsedScene { 3, std::nullopt, "a frozen river\nat dawn", "slow pan" }));

    // "note:" is not a known label, so its line continues the image prompt.
    auto adjacent = block({ "IMAGE 1", "ImagePrompt: wide shot", "note: dark tones", "ImageAnimationPrompt: zoom in" });
    EXPECT_EQ(adjacent, (ParsedScene { 1, std::nullopt, "wide shot\nnote: dark tones", "zoom in" }));

    // The marker line is swallowed into the sentence, yet it still supplies the block's number 4.
    auto marker_in_sentence = block({ "Sentence: The cat sat.", "IMAGE #4", "ImagePrompt: a cat" });
    EXPECT_EQ(marker_in_sentence, (ParsedScene { 4, "The cat sat.\nIMAGE #4", "a cat", std::nullopt }));
}

TEST(SceneScript, LaterValuesReplaceEarlierOnesButEmptyOnesDoNot)
{
    EXPECT_EQ(block({ "IMAGE 1", "ImagePrompt: first", "", "ImagePrompt: second" })->image_prompt, "second");
    // An empty label never clears the earlier value. Only prose that follows it, as in the last
    // case, replaces that value.
    EXPECT_EQ(block({ "IMAGE 1", "ImagePrompt: first", "", "ImagePrompt:", "  ", "" })->image_prompt, "first");
    EXPECT_EQ(
        block({ "IMAGE 1", "ImagePrompt: first", "ImagePrompt:", "ImageAnimationPrompt: z" })->image_prompt, "first");
    EXPECT_EQ(block({ "IMAGE 1", "ImagePrompt: first", "", "ImagePrompt:", "", "prose" })->image_prompt, "prose");
}

TEST(SceneScript, BlocksWithoutAPromptGiveNothing)
{
    // A block needs a marker and a prompt that is not empty after trimming.
    EXPECT_FALSE(block({ "IMAGE #3", "Sentence: The river freezes." }));
    EXPECT_FALSE(block({ "IMAGE #3", "ImagePrompt:   ", "" }));
    EXPECT_FALSE(block({ "ImagePrompt: no marker" }));
    EXPECT_FALSE(block({}));
}

TEST(SceneScript, SplitsTheAnswerIntoBlocksAtDashLines)
{
    // The leading chat line sits before the first marker and is ignored. The repeated "---" lines
    // make an empty block that yields nothing. The second IMAGE 2 stays a separate scene rather
    // than being merged.
    std::string const answer = "Here are your prompts:\r\n"
                               "IMAGE 1\r\n"
                               "ImagePrompt: one\r\n"
                               "  -----  \r\n"
                               "IMAGE 2\n"
                               "ImagePrompt: two\r\r\n"
                               "--\n"
                               "IMAGE 3\n"
                               "ImagePrompt: three\n"
                               "---\n"
                               "---\n"
                               "IMAGE 2\n"
                               "ImageAnimationPrompt: again\n";
    auto scenes = parse_scene_script(answer);
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0], (ParsedScene { 1, std::nullopt, "one", std::nullopt }));
    // "--" is no separator, so blocks 2 and 3 are one block with the first marker; a lone CR stays
    // in its line and is trimmed as white space.
    EXPECT_EQ(scenes[1], (ParsedScene { 2, std::nullopt, "three", std::nullopt }));
    EXPECT_EQ(scenes[2], (ParsedScene { 2, std::nullopt, std::nullopt, "again" }));

    EXPECT_EQ(parse_scene_script("IMAGE 5\nImagePrompt: a\n---\nIMAGE 6\nImagePrompt: b").size(), 2u);
    // Invalid bytes are replaced by U+FFFD before parsing, rather than causing the line to be
    // dropped.
    auto repaired = parse_scene_script("IMAGE 5\nImagePrompt: a \xff b\n");
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_EQ(repaired[0].image_prompt, "a \uFFFD b");
    EXPECT_TRUE(parse_scene_script("").empty());
}

TEST(SceneScript, BadPastesGiveNoScenesAndEndQuickly)
{
    // A single line of one mebibyte of dashes is one separator and no scene.
    std::string const mebibyte(1 << 20, '-');
    EXPECT_TRUE(parse_scene_script(mebibyte).empty());

    std::string random;
    // A fixed linear congruential sequence gives the same mebibyte of noise on every run.
    uint32_t state = 12345;
    for (std::size_t i = 0; i < (1 << 20); ++i) {
        state = state * 1103515245 + 12345;
        random.push_back(static_cast<char>(state >> 16));
    }
    EXPECT_TRUE(parse_scene_script(random).empty());

    std::string unlabelled;
    // 2000 blocks with markers but no prompt labels give nothing.
    for (int i = 0; i < 2000; ++i)
        unlabelled += "IMAGE " + std::to_string(i) + "\nA picture of the sea.\nSentence: waves.\n---\n";
    EXPECT_TRUE(parse_scene_script(unlabelled).empty());

    // Long runs that a backtracking pattern would crawl over.
    std::string const spaced = "IMAGE" + std::string(1 << 20, ' ') + "x\nIMAGE 1\n**" + std::string(1 << 20, '*')
        + "ImagePrompt" + std::string(1 << 20, '_') + "\n";
    EXPECT_TRUE(parse_scene_script(spaced).empty());
}
