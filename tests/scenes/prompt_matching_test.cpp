/*
 * Checks how image prompts parsed from a script are written into stored scene JSON. A parsed entry
 * is matched either by scene number or by comparing the words of its sentence with a scene's text.
 * Words are reduced to keys by scene_word_keys and word_key, and count_shared_words compares two
 * key lists as multisets. apply_parsed_prompts edits the scene array in place. Its last argument
 * decides whether every object scene is reset to the parsed values or empty strings, or whether
 * only blank prompts are filled.
 */
#include "scenes/prompt_matching.hpp"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

using Keys = std::vector<std::string>;

// A scene with the given number and empty text, for matching by number.
Json numbered(Json number)
{
    return Json { { "number", number }, { "text", "" } };
}

Json texted(std::string_view text)
{
    return Json { { "number", 1 }, { "text", text } };
}

ParsedScene by_number(uint64_t number, std::string image)
{
    return {
        .number = number, .sentence = std::nullopt, .image_prompt = std::move(image), .image_animation_prompt = {}
    };
}

// The number 0 is irrelevant here, because entries with a sentence are matched by words.
ParsedScene by_sentence(std::string sentence, std::string image)
{
    return {
        .number = 0, .sentence = std::move(sentence), .image_prompt = std::move(image), .image_animation_prompt = {}
    };
}

std::vector<std::string> image_prompts(Json const& scenes)
{
    std::vector<std::string> prompts;
    for (auto const& scene : scenes)
        prompts.push_back(scene.is_object() ? scene.value("imagePrompt", "<none>") : "<not an object>");
    return prompts;
}

}

TEST(PromptMatching, WordKeysFoldCaseAndYoAndKeepFiveCharacters)
{
    // Case is folded and Ё becomes е, so both spellings of the first word give the same key. A
    // short word like "и" is kept whole.
    EXPECT_EQ(scene_word_keys("Ёлки, ЁЛКИ и Ёжик!"), (Keys { "елки", "елки", "и", "ежик" }));
    // Keys keep at most five characters, so "Unbelievable" becomes "unbel".
    EXPECT_EQ(scene_word_keys("Unbelievable stories"), (Keys { "unbel", "stori" }));
    EXPECT_EQ(word_key("Ёлочка"), word_key("елочки"));
    // The combining accent counts as one of the five code points. The underscore does not split a
    // word, so "snake_case" is cut to "snake".
    EXPECT_EQ(scene_word_keys("за\u0301мок snake_case"), (Keys { "за\u0301мо", "snake" }));
    // Lower-casing İ gives i plus a combining dot, which uses two of the five code points.
    EXPECT_EQ(word_key("İSTANBUL"), "i\u0307sta");
    EXPECT_TRUE(scene_word_keys(" -- ").empty());
}

TEST(PromptMatching, CountsSharedWordsAsAMultiset)
{
    // Counts are compared per key: a gives min(2,1) = 1 and b gives min(1,2) = 1, for a total of 2
    // in either argument order.
    EXPECT_EQ(count_shared_words({ "a", "a", "b" }, { "a", "b", "b", "c" }), 2u);
    EXPECT_EQ(count_shared_words({ "a", "b", "b", "c" }, { "a", "a", "b" }), 2u);
    EXPECT_EQ(count_shared_words({}, { "a" }), 0u);
}

TEST(PromptMatching, ByNumberTakesTheFirstSceneOfANumberOnce)
{
    // Only the first object with number 3 receives "first". The second parsed 3 is dropped, 7 has
    // no scene, and under overwrite every other object scene is reset to "". The -3 object is
    // reset as well, while the bare 5 stays untouched.
    Json scenes = Json::array({ numbered(1), numbered(2), numbered(3), numbered(3), numbered(-3), 5 });
    apply_parsed_prompts(scenes, { by_number(3, "first"), by_number(3, "second"), by_number(7, "lost") }, true);
    EXPECT_EQ(image_prompts(scenes), (Keys { "", "", "first", "", "", "<not an object>" }));
    // An absent animation prompt is written as an empty string.
    EXPECT_EQ(scenes[2]["imageAnimationPrompt"], "");
    // Set keys are appended after the existing ones.
    EXPECT_EQ(scenes[2].begin().key(), "number");
    EXPECT_EQ(std::next(scenes[2].begin(), 2).key(), "imagePrompt");
}

TEST(PromptMatching, ByWordsMatchesInOrderWithinFourSentences)
{
    Json scenes = Json::array({ texted("The cat sat on the mat."), texted("Then it rained all day long."),
        texted("Snow fell in the north."), texted("The end came.") });
    // "the cat sat on a mat" shares five of its six keys with the first scene, and 5 is at least
    // three quarters of 6. The unrelated sentence matches nothing and is passed over without using
    // up a scene.
    apply_parsed_prompts(scenes,
        {
            by_sentence("the cat sat on a mat", "cat"),
            by_sentence("It rained all day", "rain"),
            // Lies inside the second scene's text, so it is used up there.
            by_sentence("all day long", "used up"),
            by_sentence("unrelated words here", "skipped"),
            by_sentence("Snow fell in the north", "snow"),
            by_number(4, "no sentence, takes no part"),
        },
        true);
    EXPECT_EQ(image_prompts(scenes), (Keys { "cat", "rain", "snow", "" }));
}

TEST(PromptMatching, ByWordsNeverLooksFiveSentencesAhead)
{
    Json scenes = Json::array({ texted("alpha beta gamma delta"), texted("one two three four") });
    // The window of four sentences starts at the first unused sentence, and a miss does not move
    // it forward.
    apply_parsed_prompts(scenes,
        { by_sentence("x", "1"), by_sentence("y", "2"), by_sentence("z", "3"), by_sentence("w", "4"),
            by_sentence("alpha beta gamma delta", "too far"), by_sentence("one two three", "second") },
        true);
    // The first scene tries sentences 1 to 4 only and stays unmatched; the second tries from the
    // same place and likewise misses the sixth.
    EXPECT_EQ(image_prompts(scenes), (Keys { "", "" }));

    Json near = Json::array({ texted("alpha beta gamma delta"), texted("one two three four") });
    apply_parsed_prompts(near,
        { by_sentence("x", "1"), by_sentence("y", "2"), by_sentence("z", "3"),
            by_sentence("alpha beta gamma delta", "fourth"), by_sentence("one two three", "second") },
        true);
    // Once the fourth sentence is used by the first scene, the second scene's window starts after
    // it and reaches "one two three".
    EXPECT_EQ(image_prompts(near), (Keys { "fourth", "second" }));
}

TEST(PromptMatching, ThreeQuartersOfEitherListMatch)
{
    struct Case {
        std::string_view scene;
        std::string_view sentence;
        bool matches;
    };
    // A match needs shared keys of at least three quarters of one of the two lists. "a b c"
    // against eight keys shares 3, which is 3/4 of 3 or more. Sharing 2 of 4 is too few, and zero
    // shared words never match.
    Case const cases[] = {
        { "a b c d", "a b c x", true },
        { "a b c d", "a b x y", false },
        { "a b c d e f g h", "a b c", true },
        { "a b c", "a b c d e f g h", true },
        { "", "", false },
        { "a", "", false },
    };
    for (auto const& c : cases) {
        Json scenes = Json::array({ texted(c.scene) });
        apply_parsed_prompts(scenes, { by_sentence(std::string(c.sentence), "p") }, true);
        EXPECT_EQ(scenes[0]["imagePrompt"] == "p", c.matches) << c.scene << " / " << c.sentence;
    }
}

TEST(PromptMatching, OverwriteDecidesWhatIsReplaced)
{
    auto stored = [] {
        return Json::array({
            Json { { "number", 1 }, { "imagePrompt", "   " }, { "imageAnimationPrompt", "keep" } },
            Json { { "number", 2 }, { "imagePrompt", "red car" }, { "imageAnimationPrompt", 5 } },
            Json { { "number", 3 }, { "imagePrompt", "untouched" } },
        });
    };
    std::vector<ParsedScene> const parsed {
        { .number = 1, .sentence = {}, .image_prompt = "sea", .image_animation_prompt = {} },
        { .number = 2, .sentence = {}, .image_prompt = "blue car", .image_animation_prompt = "pan" },
    };

    Json gentle = stored();
    // Without overwrite, only blank prompts are filled. Whitespace-only text counts as blank, and
    // so does a non-string value such as 5, so "sea" and "pan" go in. "red car" and "keep" stay,
    // and scene 3 is left exactly as it was.
    apply_parsed_prompts(gentle, parsed, false);
    EXPECT_EQ(gentle[0]["imagePrompt"], "sea");
    EXPECT_EQ(gentle[0]["imageAnimationPrompt"], "keep");
    EXPECT_EQ(gentle[1]["imagePrompt"], "red car");
    EXPECT_EQ(gentle[1]["imageAnimationPrompt"], "pan");
    EXPECT_EQ(gentle[2], stored()[2]);

    Json full = stored();
    // With overwrite, every object scene takes the parsed values or empty strings, even scene 3
    // with no parsed entry, which also gains an empty animation prompt.
    apply_parsed_prompts(full, parsed, true);
    EXPECT_EQ(image_prompts(full), (Keys { "sea", "blue car", "" }));
    EXPECT_EQ(full[0]["imageAnimationPrompt"], "");
    EXPECT_EQ(full[2]["imageAnimationPrompt"], "");

    Json nothing = stored();
    // An empty parsed list changes nothing, even with overwrite set.
    apply_parsed_prompts(nothing, {}, true);
    EXPECT_EQ(nothing, stored());
}
