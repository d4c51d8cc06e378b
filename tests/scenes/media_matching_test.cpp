/*
 * Checks how media file stems are tied to scenes, either by a time code that matches a scene's
 * start or by a scene number. SceneMatcher is built once from the scene list and then answers
 * match for each stem. match_file_to_scene does the same for a single lookup.
 * match_names_to_scenes first strips each file name's extension and then matches the stem. Scene
 * entries whose number or start cannot be used are ignored rather than refused.
 */
#include "scenes/media_matching.hpp"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

Json scene(Json number, Json start)
{
    return Json { { "number", number }, { "start", start } };
}

std::vector<Json> const& fixture()
{
    // Scenes 3 and 5 share the start 0:07, scene 6 writes its fraction with a comma, and scene 7
    // has no start at all.
    static std::vector<Json> const scenes {
        scene(1, "0:00"),
        scene(2, "0:04.5"),
        scene(3, "0:07"),
        scene(4, "1:02:03"),
        scene(5, "0:07"),
        scene(6, "12:00,5"),
        scene(7, nullptr),
        scene(8, "1:23"),
    };
    return scenes;
}

}

TEST(MediaMatching, TiesNamesByTimeCodeOrElseByNumber)
{
    struct Case {
        std::string_view stem;
        std::optional<uint64_t> number;
    };
    // A stem that reads as a time code is tied only by time. "00-07" gives 3, the first of the two
    // scenes at 0:07, and "12-34 scene 3" gives nothing rather than falling back to scene 3.
    // Seconds written without a fraction match 0:04.5, but a fraction that is written must match
    // exactly: "00-04.0" misses and "00-07.0" hits. Otherwise a number in the stem is taken, so
    // "img_003" and "3b" give 3, while "scene 30", an overflowing number and non-ASCII digits give
    // nothing.
    Case const cases[] = {
        { "00-07", 3 },
        { "0-07", 3 },
        { "00-04", 2 },
        { "00-04.5", 2 },
        { "00-04.0", std::nullopt },
        { "00-07.0", 3 },
        { "00-07.5", std::nullopt },
        { "00-04,5", 2 },
        { "1-02-03", 4 },
        { "01-02-03.0", 4 },
        { "01：02：03", 4 },
        { "00：07 close-up", 3 },
        { "1-02", std::nullopt },
        { "12-00.5", 6 },
        { "12-00", 6 },
        { "00-075", std::nullopt },
        { "1-02-035 take", std::nullopt },
        { "1-23-456", 8 },
        { "7", 7 },
        { "3", 3 },
        { "scene 3", 3 },
        { "img_003", 3 },
        { "3b", 3 },
        { "scene 30", std::nullopt },
        { "99999999999999999999", std::nullopt },
        { "12-34 scene 3", std::nullopt },
        { "٣", std::nullopt },
        { "", std::nullopt },
        { "cover", std::nullopt },
    };
    SceneMatcher const matcher(fixture());
    for (auto const& c : cases)
        EXPECT_EQ(matcher.match(c.stem), c.number) << c.stem;
}

TEST(MediaMatching, ReadsOnlyUsableNumbersAndStarts)
{
    // A number is usable only as a non-negative integer; 3.0, -1 and "2" are not. A non-object
    // entry and a non-string start are skipped, but a scene with a usable number still matches by
    // number. The start "0:9" is not read as nine seconds, and text after "1:75" is ignored.
    std::vector<Json> const scenes {
        scene(3.0, "0:09"),
        scene(-1, "0:10"),
        scene("2", "0:11"),
        Json::array({ 4 }),
        scene(9, "0:9"),
        scene(10, "1:75 later"),
        scene(11, 42),
    };
    EXPECT_EQ(match_file_to_scene(scenes, "00-09"), std::nullopt);
    EXPECT_EQ(match_file_to_scene(scenes, "00-10"), std::nullopt);
    EXPECT_EQ(match_file_to_scene(scenes, "2"), std::nullopt);
    EXPECT_EQ(match_file_to_scene(scenes, "4"), std::nullopt);
    EXPECT_EQ(match_file_to_scene(scenes, "9"), 9u);
    // No range check: 1:75 is 135 seconds, which 2-15 also names.
    EXPECT_EQ(match_file_to_scene(scenes, "2-15"), 10u);
    EXPECT_EQ(match_file_to_scene(scenes, "11"), 11u);
    EXPECT_EQ(match_file_to_scene({}, "3"), std::nullopt);
}

TEST(MediaMatching, MatchesNamesByTheirStems)
{
    // The stem is the name without its last extension, so the digit in "cover.7" or "a.b.8" never
    // counts, and ".png" has an empty stem.
    auto matches = match_names_to_scenes(fixture(), { "00-07.png", "3.jpg", ".png", "cover.7", "a.b.8" });
    std::vector<std::pair<std::optional<uint64_t>, std::string>> const expected {
        { 3, "00-07.png" },
        { 3, "3.jpg" },
        { std::nullopt, ".png" },
        { std::nullopt, "cover.7" },
        { std::nullopt, "a.b.8" },
    };
    EXPECT_EQ(matches, expected);
}
