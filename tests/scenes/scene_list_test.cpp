/*
 * Checks how a rebuilt scene list gets its prompts, media and file names. apply_flow_prompts
 * builds stored scene JSON from new scenes. It takes prompts from earlier stored scenes with the
 * same key, then from a flow object's "scenes" map, and otherwise leaves them empty.
 * assign_scene_media replaces each scene's image and video lists with the file names tied to it.
 * The rekeyed_* helpers, is_clip_of_stem and gallery_image_stem derive file names from scene keys
 * and clip counters.
 */
#include "scenes/scene_list.hpp"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

Scene scene(uint64_t number, std::string key, std::optional<std::string> start = {})
{
    Scene made;
    made.number = number;
    made.key = std::move(key);
    made.start = std::move(start);
    // What a request brings for the prompts never survives.
    made.image_prompt = "posted";
    made.video_prompt = "posted";
    return made;
}

// Throws if the JSON is not an array of strings, which fails the test.
std::vector<std::string> strings(Json const& array)
{
    return array.get<std::vector<std::string>>();
}

}

TEST(SceneList, PromptsComeFromThePreviousSceneThenFlowThenNothing)
{
    // Two earlier entries share the key 00-07; the later one wins. Its empty video prompt falls
    // through to the flow. The non-string key and the bare string are skipped.
    Json const previous = *parse_json(R"([
        {"key":"00-07","imagePrompt":"old first","imageAnimationPrompt":"","videoPrompt":"old video"},
        {"key":"00-07","imagePrompt":"old later","imageAnimationPrompt":"old pan","videoPrompt":""},
        {"key":5,"imagePrompt":"not a key"},
        "junk"
    ])");
    // A flow entry of kind "video" feeds the video prompt, and an entry with no kind feeds the
    // image prompt. Any other kind, including a non-string one, feeds nothing.
    Json const flow = *parse_json(R"({"scenes":{
        "00-07":{"kind":"video","prompt":"flow video"},
        "00-09":{"prompt":"flow image"},
        "00-11":{"kind":"video","prompt":"pan left"},
        "00-12":{"kind":"sound","prompt":"neither"},
        "00-13":{"kind":5,"prompt":""}
    }})");
    Json stored = apply_flow_prompts(&previous, flow,
        { scene(1, "00-07"), scene(2, "00-09"), scene(3, "00-11"), scene(4, "00-12"), scene(5, "00-13") });

    auto prompts = [&](std::size_t i) {
        return std::vector<std::string> { stored[i]["imagePrompt"], stored[i]["imageAnimationPrompt"],
            stored[i]["videoPrompt"] };
    };
    using Prompts = std::vector<std::string>;
    EXPECT_EQ(prompts(0), (Prompts { "old later", "old pan", "flow video" }));
    EXPECT_EQ(prompts(1), (Prompts { "flow image", "", "" }));
    EXPECT_EQ(prompts(2), (Prompts { "", "", "pan left" }));
    EXPECT_EQ(prompts(3), (Prompts { "", "", "" }));
    EXPECT_EQ(prompts(4), (Prompts { "", "", "" }));

    Json const not_a_list = "scenes";
    Json const odd_flow = *parse_json(R"({"scenes":[{"00-07":{"prompt":"x"}}]})");
    // Earlier scenes that are not an array, and flow scenes that are not an object, are both
    // ignored. The scene is still built with empty prompts.
    Json plain = apply_flow_prompts(&not_a_list, odd_flow, { scene(1, "00-07") });
    EXPECT_EQ(plain[0]["imagePrompt"], "");
    EXPECT_TRUE(apply_flow_prompts(nullptr, Json::object(), {}).empty());
}

TEST(SceneList, AttachesMediaByNameToEveryScene)
{
    Json scenes = *parse_json(R"([
        {"number":3,"key":"00-07","start":"00:07","images":["stale.png"]},
        {"number":2,"key":"2","start":null},
        {"number":2.5,"key":"x","images":["kept?"]},
        {"number":-1},
        "not a scene"
    ])");
    // Each scene collects, in the order given, the names whose stems tie to it. The stale image is
    // dropped, 10.png and cover.png tie to no scene, and 00-07_2.mp4 counts as a clip of 00-07.
    // Scenes with unusable numbers get empty lists, and the string entry is left as it was.
    assign_scene_media(scenes, { "2.png", "3.jpg", "00-07.png", "10.png", "3b.png", "cover.png" },
        { "3.mp4", "00-07_2.mp4", "2.webm" });
    EXPECT_EQ(strings(scenes[0]["images"]), (std::vector<std::string> { "3.jpg", "00-07.png", "3b.png" }));
    EXPECT_EQ(strings(scenes[0]["videos"]), (std::vector<std::string> { "3.mp4", "00-07_2.mp4" }));
    EXPECT_EQ(strings(scenes[1]["images"]), (std::vector<std::string> { "2.png" }));
    EXPECT_EQ(strings(scenes[1]["videos"]), (std::vector<std::string> { "2.webm" }));
    EXPECT_TRUE(scenes[2]["images"].empty());
    EXPECT_TRUE(scenes[3]["videos"].empty());
    EXPECT_EQ(scenes[4], "not a scene");
    // Keys already present keep their place; new ones are appended.
    EXPECT_EQ(std::next(scenes[0].begin(), 3).key(), "images");
    EXPECT_EQ(std::prev(scenes[1].end()).key(), "videos");

    // A value that is not an array is left untouched.
    Json not_a_list = Json::object();
    assign_scene_media(not_a_list, { "3.png" }, {});
    EXPECT_EQ(not_a_list, Json::object());
}

TEST(SceneList, ClipsBelongToAStemByExactSuffix)
{
    struct Case {
        std::string_view clip_stem;
        std::string_view stem;
        bool belongs;
    };
    // A clip stem is the stem itself or the stem plus "_" and digits. Only ASCII letters are
    // compared without case, so "ÄB" is not a clip of "äb".
    Case const cases[] = {
        { "00-07", "00-07", true },
        { "00-07_2", "00-07", true },
        { "00-07_10", "00-07", true },
        { "AB", "ab", true },
        { "ab_3", "ab", true },
        { "00-07_", "00-07", false },
        { "00-07_a", "00-07", false },
        { "00-07-1", "00-07", false },
        { "abc", "ab", false },
        { "ÄB", "äb", false },
        { "a", "ab", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_clip_of_stem(c.clip_stem, c.stem), c.belongs) << c.clip_stem << " / " << c.stem;
}

TEST(SceneList, RenamedFilesTakeOnlyAStoredKeyThatIsASceneKey)
{
    // The new key replaces the stem and the extension is kept. A name with no extension simply
    // becomes the key.
    EXPECT_EQ(rekeyed_image_name("3.jpg", "00-07"), "00-07.jpg");
    EXPECT_EQ(rekeyed_image_name("3", "00-07"), "00-07");
    // The clip counter "_2" is carried over. "31" is not a clip of "3", so there is nothing to
    // rename.
    EXPECT_EQ(rekeyed_clip_name("3_2.mp4", "3", "00-07"), "00-07_2.mp4");
    EXPECT_EQ(rekeyed_clip_name("3.mp4", "3", "00-07"), "00-07.mp4");
    EXPECT_EQ(rekeyed_clip_name("31.mp4", "3", "00-07"), std::nullopt);
    // Each of these keys fails the scene key check, so neither file is renamed.
    for (std::string_view key : { "../x", "..", "", "a/b", "00-07/../../x", "00-07\n", "con" }) {
        EXPECT_EQ(rekeyed_image_name("3.jpg", key), std::nullopt) << key;
        EXPECT_EQ(rekeyed_clip_name("3_2.mp4", "3", key), std::nullopt) << key;
    }
}

TEST(SceneList, GalleryStemIsTheCleanedStemBeforeAnyCounter)
{
    EXPECT_EQ(gallery_image_stem("00-07.jpg"), "00-07");
    // Surrounding spaces are trimmed and characters such as ":" and "?" are removed. A stem left
    // empty falls back to a fixed default name.
    EXPECT_EQ(gallery_image_stem("  scene: 3?.png"), "scene 3");
    EXPECT_EQ(gallery_image_stem("***.png"), "Картинка");
    EXPECT_EQ(gallery_image_stem(".png"), "Картинка");
}
