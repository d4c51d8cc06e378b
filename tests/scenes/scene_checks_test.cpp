/*
 * Checks the validation of posted scenes and prompt updates. normalize_scene turns one posted
 * object into a Scene: unknown keys are dropped, prompts and media are cleared, and the duration
 * is rounded. scene_json writes a Scene back in a fixed key order. validate_scenes applies this to
 * a whole list, and validate_prompt_flow and validate_prompt_entry turn a posted object of prompts
 * into PromptUpdate values. Every refusal is a bad-request AppError with one fixed translated
 * message per kind of input.
 */
#include "i18n/translate.hpp"
#include "scenes/scene_checks.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace morvane;

namespace {

// Starts from a valid scene and overwrites or adds each key given in changes.
Json posted(Json changes = Json::object())
{
    Json scene { { "number", 3 }, { "key", "00-07" }, { "text", "The cat sat." } };
    for (auto const& [key, value] : changes.items())
        scene[key] = value;
    return scene;
}

// The text passed in is always a well-formed JSON literal, so the result is dereferenced directly.
Json parsed(std::string_view text)
{
    return *parse_json(text);
}

// A successful result gives a default AppError, so comparing it with an expected error fails the
// check instead of reading an error that is not there.
AppError const& error_of(auto const& result)
{
    static AppError none;
    return result ? none : result.error();
}

}

TEST(SceneChecks, NormalisesOneSceneIntoTheStoredKeyOrder)
{
    // The posted prompt and images are replaced by empty values, "extra" is dropped, the missing
    // end becomes null, and 2.34567 is rounded to three decimals, giving 2.346.
    auto scene = normalize_scene(posted({ { "imagePrompt", "dropped" }, { "images", { "3.png" } }, { "extra", 1 },
        { "start", "0:07" }, { "duration", 2.34567 } }));
    ASSERT_TRUE(scene);
    EXPECT_EQ(to_compact_json(scene_json(*scene)),
        R"({"number":3,"key":"00-07","start":"0:07","end":null,"duration":2.346,"text":"The cat sat.",)"
        R"("imagePrompt":"","imageAnimationPrompt":"","videoPrompt":"","images":[],"videos":[]})");
}

TEST(SceneChecks, RefusesBadFieldsAndKeepsGoodOnes)
{
    struct Case {
        std::string_view changes;
        bool ok;
    };
    // A number must be a non-negative JSON integer, up to the largest 64-bit value. A key is
    // either up to four digits or a time code with two-digit groups and at most one fractional
    // digit; Arabic-Indic digits are accepted, but colons, a newline and path parts are not. A
    // start may hold 40 characters counted as code points, so 40 two-byte ґ pass while 41 ASCII
    // digits fail. Negative zero passes as a duration.
    Case const cases[] = {
        { R"({"number":0})", true },
        { R"({"number":18446744073709551615})", true },
        { R"({"number":3.0})", false },
        { R"({"number":-1})", false },
        { R"({"number":"3"})", false },
        { R"({"number":null})", false },
        { R"({"key":"3"})", true },
        { R"({"key":"0012"})", true },
        { R"({"key":"1-02-03"})", true },
        { R"({"key":"00-07.5"})", true },
        { R"({"key":"٠٠-٠٧"})", true },
        { R"({"key":"0:07"})", false },
        { R"({"key":"12345"})", false },
        { R"({"key":"00-07.50"})", false },
        { R"({"key":"00-7"})", false },
        { R"({"key":"00-07\n"})", false },
        { R"({"key":"../x"})", false },
        { R"({"key":7})", false },
        { R"({"text":null})", false },
        { R"({"text":""})", true },
        { R"({"duration":-0.5})", false },
        { R"({"duration":"5"})", false },
        { R"({"duration":-0.0})", true },
        { R"({"start":12})", false },
        { R"({"start":"0123456789012345678901234567890123456789"})", true },
        { R"({"start":"01234567890123456789012345678901234567890"})", false },
        { R"({"start":"ґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґґ"})", true },
        { R"({"end":[]})", false },
        { R"({"end":null,"start":null,"duration":null})", true },
    };
    for (auto const& c : cases) {
        auto result = normalize_scene(posted(parsed(c.changes)));
        EXPECT_EQ(result.has_value(), c.ok) << c.changes;
        if (!result) {
            EXPECT_EQ(result.error(), AppError::bad_request(translate("scenesInvalid"))) << c.changes;
        }
    }
    // A scene with no text at all is refused, and so is a value that is not an object.
    Json without_text = posted();
    without_text.erase("text");
    EXPECT_FALSE(normalize_scene(without_text));
    EXPECT_FALSE(normalize_scene(Json::array()));
}

TEST(SceneChecks, RoundsDurationsAndCutsLongTexts)
{
    auto duration = [](Json value) { return normalize_scene(posted({ { "duration", value } }))->duration; };
    EXPECT_EQ(duration(5), 5.0);
    // 1.2346 rounds to 1.235. The largest 64-bit integer becomes its double value.
    EXPECT_EQ(duration(1.2346), 1.235);
    EXPECT_EQ(duration(18446744073709551615ull), 18446744073709551615.0);
    EXPECT_EQ(duration(nullptr), std::nullopt);
    // A huge finite duration leaves the scene valid but drops the duration.
    EXPECT_EQ(duration(1e308), std::nullopt);
    // A whole-number duration is still written as a floating value, "5.0".
    EXPECT_NE(to_compact_json(scene_json(*normalize_scene(posted({ { "duration", 5 } })))).find("\"duration\":5.0,"),
        std::string::npos);
    EXPECT_FALSE(normalize_scene(posted({ { "duration", std::nan("") } })));
    EXPECT_FALSE(normalize_scene(posted({ { "duration", -std::numeric_limits<double>::infinity() } })));

    // 6000 two-byte letters make 12000 bytes. The text keeps its first 10000 bytes, which is 5000
    // whole letters.
    std::string long_text;
    for (int i = 0; i < 6000; ++i)
        long_text += "я";
    auto scene = normalize_scene(posted({ { "text", long_text } }));
    EXPECT_EQ(scene->text, long_text.substr(0, 10000));
}

TEST(SceneChecks, ListsHoldAtMost5000ScenesAndStopAtTheFirstBadOne)
{
    Json many = Json::array();
    for (int i = 0; i < 5000; ++i)
        many.push_back(posted());
    // 5000 scenes are accepted, and one more makes the whole list fail.
    EXPECT_EQ(validate_scenes(many)->size(), 5000u);
    many.push_back(posted());
    EXPECT_FALSE(validate_scenes(many));

    EXPECT_TRUE(validate_scenes(Json::array())->empty());
    // A list must be a JSON array; null and an object are both refused. A single bad scene refuses
    // the whole list.
    EXPECT_EQ(error_of(validate_scenes(nullptr)), AppError::bad_request(translate("scenesInvalid")));
    EXPECT_FALSE(validate_scenes(Json::object()));
    EXPECT_FALSE(validate_scenes(Json::array({ posted(), posted({ { "number", -1 } }) })));
    // Repeated scene keys are allowed: prompts then reach every scene of that key.
    EXPECT_EQ(validate_scenes(Json::array({ posted(), posted() }))->size(), 2u);
}

TEST(SceneChecks, PromptEntriesKeepPostedOrderAndFieldOrder)
{
    // Entries keep their posted order, but fields inside an entry come out in the fixed order
    // image, animation, video. CRLF becomes LF and trailing spaces are cut. A null field or a
    // non-object entry gives an entry with no updates, an unknown field is dropped, and an empty
    // string is kept as an update.
    Json const prompts = parsed(R"({"00-07":{"videoPrompt":"v","imagePrompt":"a\r\nb  "},"3":{"imagePrompt":null},)"
                                R"("1-02":5,"4":{"imageAnimationPrompt":"","other":1}})");
    auto updates = validate_prompt_flow(&prompts);
    ASSERT_TRUE(updates);
    std::vector<PromptUpdate> const expected {
        { "00-07", { { PromptField::Image, "a\nb" }, { PromptField::Video, "v" } } },
        { "3", {} },
        { "1-02", {} },
        { "4", { { PromptField::ImageAnimation, "" } } },
    };
    EXPECT_EQ(*updates, expected);
    EXPECT_EQ(prompt_field_name(PromptField::ImageAnimation), "imageAnimationPrompt");
}

TEST(SceneChecks, RefusesBadPromptsWhole)
{
    AppError const invalid = AppError::bad_request(translate("flow.invalid"));
    Json const bad_key = parsed(R"({"3":{"imagePrompt":"ok"},"0:07":{}})");
    Json const not_text = parsed(R"({"3":{"videoPrompt":["x"]}})");
    Json const array = Json::array();
    EXPECT_EQ(error_of(validate_prompt_flow(&bad_key)), invalid);
    EXPECT_EQ(error_of(validate_prompt_flow(&not_text)), invalid);
    EXPECT_EQ(error_of(validate_prompt_flow(&array)), invalid);
    EXPECT_EQ(error_of(validate_prompt_flow(nullptr)), invalid);

    // i % 10000 never wraps for i below 5001, so the keys 0 to 5000 are 5001 distinct entries, one
    // over the limit.
    Json many = Json::object();
    for (int i = 0; i < 5001; ++i)
        many[std::to_string(i % 10000)] = Json::object();
    EXPECT_EQ(many.size(), 5001u);
    EXPECT_EQ(error_of(validate_prompt_flow(&many)), invalid);
    many.erase("0");
    EXPECT_TRUE(validate_prompt_flow(&many));

    // Surrounding spaces and the final CRLF are trimmed before the 5000-character check. Appending
    // "y" makes the CRLF interior, giving 5000 + 1 + 1 = 5002 characters.
    std::string const limit = " " + std::string(5000, 'x') + "\r\n";
    EXPECT_TRUE(validate_prompt_entry("3", Json { { "imagePrompt", limit } }));
    EXPECT_EQ(error_of(validate_prompt_entry("3", Json { { "imagePrompt", limit + "y" } })),
        AppError::bad_request(translate_with_args("flow.promptTooLong", { { "max", 5000 } })));
}
