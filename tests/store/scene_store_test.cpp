/*
 * Tests the scene store for one video folder inside one channel folder. save_scenes builds the
 * scene list in the video's settings.json, attaches image and clip files to scenes by number or
 * key, and fills prompts from flow.json or generation.txt. The other calls delete images and clips
 * and reattach media, save prompts, store gallery uploads under free names, and look up clips by
 * stem. The fixture creates both folders and computes their folder_id values, and every store call
 * takes these together with the root.
 */
#include "files/json_file.hpp"
#include "files/text_file.hpp"
#include "scenes/scene_checks.hpp"
#include "store/identifiers.hpp"
#include "store/scene_store.hpp"
#include "support/scratch_dir.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

namespace fs = std::filesystem;

namespace {

// Contents written into every file under images and used as gallery upload data: an eight-byte
// header followed by 40 filler bytes, 48 bytes in all.
std::string const png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, 'p');

class SceneStore : public ::testing::Test {
protected:
    ScratchDir root { "scene-store" };
    fs::path channel_folder = root / "Канал";
    fs::path folder = channel_folder / "1. Відео";
    std::string channel = folder_id("Канал");
    std::string video = folder_id("1. Відео");

    // Creates the channel and video folders but no settings.json.
    SceneStore() { fs::create_directories(folder); }

    void write_settings(Json const& settings) { ASSERT_TRUE(write_json_file(folder / "settings.json", settings)); }
    // A missing or unreadable settings file reads as null JSON instead of failing the test.
    Json settings() { return read_json_object_file(folder / "settings.json")->value_or(Json(nullptr)); }
    // Files under images get the image bytes, and any other subfolder gets the text "clip".
    void add_files(std::string const& sub, std::vector<std::string> const& names)
    {
        fs::create_directories(folder / sub);
        for (auto const& name : names)
            write_bytes(folder / sub / name, sub == "images" ? png : "clip");
    }
    // Sorted because directory iteration order is unspecified.
    std::vector<std::string> files_in(std::string const& sub)
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(folder / sub))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    // Builds a scene whose text is derived from its number; start stays unset unless given.
    static Scene scene(uint64_t number, std::string key, std::optional<std::string> start = std::nullopt)
    {
        Scene s;
        s.number = number;
        s.key = std::move(key);
        s.start = std::move(start);
        s.text = "Речення " + std::to_string(number) + ".";
        return s;
    }
    // Takes the full JSON of a default scene and overrides or adds the given fields. This lets
    // tests store values that save_scenes would not produce, such as the key "../x".
    Json stored_scene(Json const& fields)
    {
        Json s = scene_json(scene(fields["number"].get<uint64_t>(), fields["key"].get<std::string>()));
        s.update(fields);
        return s;
    }
};

std::vector<std::string> names(Json const& list)
{
    return list.get<std::vector<std::string>>();
}

}

// The first build, over an empty stored list, takes prompts from flow.json by scene key: a "video"
// kind fills videoPrompt, and an entry without that kind fills imagePrompt. A posted imagePrompt
// is ignored. Images attach by key (00-07.png) or by number (2.png, 10.png), and notes.txt is
// skipped. Clips are listed with "00-07.mp4" before "00-07_2.mp4". The top-level keys keep their
// positions, each scene has a fixed key order, and flow.json is left unchanged.
TEST_F(SceneStore, FirstBuildTakesFlowPromptsAttachesMediaAndKeepsOtherKeys)
{
    write_settings(Json::parse(R"({"title":"Відео","scenes":[],"uploaded":false})"));
    std::string const flow
        = R"({"scenes":{"00-07":{"kind":"video","prompt":"pan left"},"00-09":{"prompt":"a red fox"}}})";
    write_bytes(folder / "flow.json", flow);
    add_files("images", { "10.png", "2.png", "00-07.png", "notes.txt" });
    add_files("video", { "00-07_2.mp4", "00-07.mp4" });

    auto posted = std::vector { scene(3, "00-07", "0:07"), scene(2, "00-09"), scene(10, "00-10") };
    posted[0].image_prompt = "posted prompt, never kept";
    auto const stored = save_scenes(root.path(), channel, video, posted);
    ASSERT_TRUE(stored) << stored.error().message;

    auto const saved = settings();
    EXPECT_EQ(saved["scenes"], *stored);
    std::vector<std::string> keys;
    for (auto const& [key, value] : saved.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "title", "scenes", "uploaded" }));
    std::vector<std::string> scene_keys;
    for (auto const& [key, value] : (*stored)[0].items())
        scene_keys.push_back(key);
    EXPECT_EQ(scene_keys,
        (std::vector<std::string> { "number", "key", "start", "end", "duration", "text", "imagePrompt",
            "imageAnimationPrompt", "videoPrompt", "images", "videos" }));

    EXPECT_EQ((*stored)[0]["videoPrompt"], "pan left");
    EXPECT_EQ((*stored)[0]["imagePrompt"], "");
    EXPECT_EQ((*stored)[1]["imagePrompt"], "a red fox");
    EXPECT_EQ(names((*stored)[0]["images"]), (std::vector<std::string> { "00-07.png" }));
    EXPECT_EQ(names((*stored)[0]["videos"]), (std::vector<std::string> { "00-07.mp4", "00-07_2.mp4" }));
    EXPECT_EQ(names((*stored)[1]["images"]), (std::vector<std::string> { "2.png" }));
    EXPECT_EQ(names((*stored)[2]["images"]), (std::vector<std::string> { "10.png" }));
    EXPECT_EQ(read_bytes(folder / "flow.json"), flow);
}

// Once a stored list exists, a save ignores flow.json and resets all three prompts to empty. When
// generation.txt holds an answer, the block headed IMAGE 2 fills the image and animation prompts
// of the second scene, numbered 2, and videoPrompt stays empty.
TEST_F(SceneStore, RebuildResetsPromptsAndFillsImagePromptsFromThePastedAnswer)
{
    write_bytes(folder / "flow.json", R"({"scenes":{"00-07":{"kind":"video","prompt":"pan left"}}})");
    ASSERT_TRUE(save_scenes(root.path(), channel, video, { scene(1, "00-01"), scene(2, "00-07") }));
    ASSERT_TRUE(save_scene_prompts(root.path(), channel, video,
        { PromptUpdate { "00-01", { { PromptField::Image, "old" }, { PromptField::Video, "old clip" } } } }));

    auto const without_answer = save_scenes(root.path(), channel, video, { scene(1, "00-01"), scene(2, "00-07") });
    ASSERT_TRUE(without_answer);
    for (auto const& s : *without_answer)
        for (auto const* field : { "imagePrompt", "imageAnimationPrompt", "videoPrompt" })
            EXPECT_EQ(s[field], "") << field;

    ASSERT_TRUE(write_text_file(folder / "generation.txt",
        "----------\nIMAGE 2\nImagePrompt: a lighthouse\nImageAnimationPrompt: waves roll\n----------\n"));
    auto const rebuilt = save_scenes(root.path(), channel, video, { scene(1, "00-01"), scene(2, "00-07") });
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ((*rebuilt)[0]["imagePrompt"], "");
    EXPECT_EQ((*rebuilt)[1]["imagePrompt"], "a lighthouse");
    EXPECT_EQ((*rebuilt)[1]["imageAnimationPrompt"], "waves roll");
    EXPECT_EQ((*rebuilt)[1]["videoPrompt"], "");

    // An empty list is stored as such, and the next save is a first build again.
    EXPECT_EQ(*save_scenes(root.path(), channel, video, {}), Json::array());
    EXPECT_EQ(settings()["scenes"], Json::array());
    // After the empty list was saved, this save counts as a first build again and reads flow.json.
    EXPECT_EQ((*save_scenes(root.path(), channel, video, { scene(2, "00-07") }))[0]["videoPrompt"], "pan left");
}

// Deleting 00-07.png, scene 3's key image, renames the scene's next image 3.jpg to the key name
// with its own extension, giving 00-07.jpg. The clips 3.mp4 and 3_2.mp4 disappear, while the key
// clips and scene 4's clip stay. The stored lists are refreshed to match.
TEST_F(SceneStore, DeletingASceneImageGivesTheKeyNameToTheNextImageOfTheScene)
{
    add_files("images", { "00-07.png", "3.jpg", "3b.png", "4.png" });
    add_files("video", { "00-07.mp4", "00-07_2.mp4", "3.mp4", "3_2.mp4", "4.mp4" });
    ASSERT_TRUE(save_scenes(root.path(), channel, video, { scene(3, "00-07", "00:07"), scene(4, "00-09") }));

    ASSERT_TRUE(delete_scene_image(root.path(), channel, video, media_id("00-07.png")));
    EXPECT_EQ(files_in("images"), (std::vector<std::string> { "00-07.jpg", "3b.png", "4.png" }));
    EXPECT_EQ(files_in("video"), (std::vector<std::string> { "00-07.mp4", "00-07_2.mp4", "4.mp4" }));
    auto const scenes = settings()["scenes"];
    EXPECT_EQ(names(scenes[0]["images"]), (std::vector<std::string> { "00-07.jpg", "3b.png" }));
    EXPECT_EQ(names(scenes[0]["videos"]), (std::vector<std::string> { "00-07.mp4", "00-07_2.mp4" }));

    // Another image already carries the key: nothing is renamed.
    ASSERT_TRUE(delete_scene_image(root.path(), channel, video, media_id("3b.png")));
    EXPECT_EQ(files_in("images"), (std::vector<std::string> { "00-07.jpg", "4.png" }));

    // An id with no file behind it gives NotFound.
    auto const missing = delete_scene_image(root.path(), channel, video, media_id("gone.png"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, AppError::Kind::NotFound);
}

// "../x" is no valid scene key, so nothing is renamed after it. Deleting 3.png leaves 3b.png and
// 3b.mp4 under their names, and no x.png or x.mp4 appears in the video folder.
TEST_F(SceneStore, AStoredKeyThatIsNoSceneKeyNamesNoFile)
{
    write_settings(Json { { "scenes", Json::array({ stored_scene({ { "number", 3 }, { "key", "../x" } }) }) } });
    add_files("images", { "3.png", "3b.png" });
    add_files("video", { "3b.mp4" });

    ASSERT_TRUE(delete_scene_image(root.path(), channel, video, media_id("3.png")));
    EXPECT_EQ(files_in("images"), (std::vector<std::string> { "3b.png" }));
    EXPECT_EQ(files_in("video"), (std::vector<std::string> { "3b.mp4" }));
    EXPECT_FALSE(fs::exists(folder / "x.png"));
    EXPECT_FALSE(fs::exists(folder / "x.mp4"));
    EXPECT_EQ(names(settings()["scenes"][0]["images"]), (std::vector<std::string> { "3b.png" }));
}

TEST_F(SceneStore, DeletingAnImageOrAClipReattachesTheMedia)
{
    add_files("images", { "3.png", "3b.png" });
    add_files("video", { "3.mp4" });
    ASSERT_TRUE(save_scenes(root.path(), channel, video, { scene(3, "00-07") }));

    ASSERT_TRUE(delete_image_file(root.path(), channel, video, media_id("3.png")));
    ASSERT_TRUE(delete_clip_file(root.path(), channel, video, media_id("3.mp4")));
    EXPECT_EQ(files_in("images"), (std::vector<std::string> { "3b.png" }));
    auto const scene = settings()["scenes"][0];
    EXPECT_EQ(names(scene["images"]), (std::vector<std::string> { "3b.png" }));
    EXPECT_EQ(scene["videos"], Json::array());

    auto const missing = delete_clip_file(root.path(), channel, video, media_id("3.mp4"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, AppError::Kind::NotFound);
}

// When settings.json has no scenes key, a delete still succeeds and leaves the file byte for byte
// as written, formatting included.
TEST_F(SceneStore, RefreshLeavesASettingsFileWithoutScenesAndFixesBadNumbers)
{
    std::string const untouched = "{\n\"title\":   \"as typed\"\n}\n";
    write_bytes(folder / "settings.json", untouched);
    add_files("images", { "3.png", "4.png" });
    ASSERT_TRUE(delete_image_file(root.path(), channel, video, media_id("4.png")));
    EXPECT_EQ(read_bytes(folder / "settings.json"), untouched);

    // The second entry has a fractional number and the third a negative number with a stale image
    // list. Neither may match a file, so both end with empty image lists, while the non-object
    // entry is kept as it was.
    write_settings(Json { { "scenes",
        Json::array({ stored_scene({ { "number", 3 }, { "key", "3" } }), Json { { "number", 2.5 }, { "key", "2" } },
            Json { { "number", -1 }, { "images", { "3.png" } } }, "not a scene" }) } });
    ASSERT_TRUE(refresh_scene_media(root.path(), channel, video));
    auto const scenes = settings()["scenes"];
    EXPECT_EQ(names(scenes[0]["images"]), (std::vector<std::string> { "3.png" }));
    EXPECT_EQ(scenes[1]["images"], Json::array());
    EXPECT_EQ(scenes[2]["images"], Json::array());
    EXPECT_EQ(scenes[3], "not a scene");
}

// Without a settings file, a prompt save succeeds and creates no file.
TEST_F(SceneStore, PromptSavesReachEveryStoredSceneOfTheKey)
{
    EXPECT_TRUE(save_scene_prompts(root.path(), channel, video, { PromptUpdate { "3", {} } }));
    EXPECT_FALSE(fs::exists(folder / "settings.json"));

    write_settings(Json { { "scenes",
        Json::array({ Json { { "number", 3 }, { "key", "3" } }, Json { { "number", 4 }, { "key", "3" } },
            Json { { "number", 5 }, { "key", "5" }, { "videoPrompt", "kept" } } }) } });
    // An update reaches every stored scene with its key, here the scenes numbered 3 and 4. Only
    // the first update for a key is used, and the update for key "9", which matches no scene, is
    // dropped. Only the listed fields are written, an empty string included, and the scene with
    // key "5" keeps its existing prompt.
    std::vector<PromptUpdate> const updates {
        { "3", { { PromptField::Image, "a fox" }, { PromptField::Video, "" } } },
        { "3", { { PromptField::Image, "second entry of the key, unused" } } },
        { "9", { { PromptField::Image, "no such scene" } } },
    };
    ASSERT_TRUE(save_scene_prompts(root.path(), channel, video, updates));
    auto const scenes = settings()["scenes"];
    for (int i : { 0, 1 })
        EXPECT_EQ(scenes[i],
            (Json { { "number", 3 + i }, { "key", "3" }, { "imagePrompt", "a fox" }, { "videoPrompt", "" } }));
    EXPECT_EQ(scenes[2], (Json { { "number", 5 }, { "key", "5" }, { "videoPrompt", "kept" } }));
}

// The uploaded name keeps its stem but takes the extension of the MIME type, so "3.jpg" sent as
// PNG is stored as 3.png. A taken name gets " (2)" added. A name with nothing usable left falls
// back to a default stem. Both numbered images join scene 3, but the fallback name carries no
// number and joins no scene.
TEST_F(SceneStore, GalleryImagesTakeFreeCleanedNamesAndJoinTheirScene)
{
    write_settings(Json { { "scenes", Json::array({ stored_scene({ { "number", 3 }, { "key", "3" } }) }) } });
    auto const first = save_gallery_image(root.path(), channel, video, "3.jpg", "image/png", png);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(first->file.name, "3.png");
    auto const second = save_gallery_image(root.path(), channel, video, "3.png", "image/png", png);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->file.name, "3 (2).png");
    auto const fallback = save_gallery_image(root.path(), channel, video, "???.gif", "image/webp", png);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->file.name, "Картинка.webp");
    auto attached = names(settings()["scenes"][0]["images"]);
    std::ranges::sort(attached);
    EXPECT_EQ(attached, (std::vector<std::string> { "3 (2).png", "3.png" }));

    // An id that matches no video folder gives NotFound.
    auto const missing = save_gallery_image(root.path(), channel, folder_id("2. Інше"), "3.png", "image/png", png);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, AppError::Kind::NotFound);
}

// The name is "5 " plus 118 four-byte characters, 474 bytes. gallery_stored_stem shortens it while
// keeping its start. Both the first upload and the " (2)" upload use that same shortened stem, so
// the counter never shortens it further.
TEST_F(SceneStore, ALongStemIsStoredAsMatchedWhateverTheCounter)
{
    std::string long_name = "5 ";
    for (int i = 0; i < 118; ++i)
        long_name += "🎬";
    auto const stem = gallery_stored_stem(long_name + ".png", "image/png");
    EXPECT_LT(stem.size(), long_name.size());
    EXPECT_TRUE(stem.starts_with("5 🎬"));

    write_settings(Json { { "scenes", Json::array({ stored_scene({ { "number", 5 }, { "key", "5" } }) }) } });
    for (auto const* counter : { "", " (2)" }) {
        auto const stored = save_gallery_image(root.path(), channel, video, long_name + ".png", "image/png", png);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->file.name, stem + counter + ".png");
    }
}

// The stem matches without regard to case, alone or followed by an underscore and digits, with any
// clip extension. abc.mp4, ab_.mp4 with no digits, and ab-1.mp4 do not match.
TEST_F(SceneStore, ClipsOfAStem)
{
    add_files("video", { "AB.mp4", "ab_3.mov", "abc.mp4", "ab_.mp4", "ab-1.mp4" });
    auto const clips = find_clip_files_by_stem(root.path(), channel, video, "ab");
    ASSERT_TRUE(clips);
    std::vector<std::string> found;
    for (auto const& clip : *clips)
        found.push_back(clip.name);
    EXPECT_EQ(found, (std::vector<std::string> { "AB.mp4", "ab_3.mov" }));
}
