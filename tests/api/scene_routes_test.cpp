/*
 * Exercises the scene routes of one video: listing and replacing the scene list, setting prompts,
 * uploading gallery images and deleting media. Each test checks the HTTP answers and also what
 * ends up in the video folder's settings.json and images folder. The SceneRoutes helpers build
 * every request under the video's URI, and settings() and images() read straight from disk to show
 * what was stored. Tests also seed files by hand with write_bytes and write_json_file, setting up
 * states the routes must cope with, such as stale file names or list elements that are not
 * objects.
 */
#include "api/video_fixture.hpp"
#include "files/json_file.hpp"
#include "files/text_file.hpp"
#include "support/scratch_dir.hpp"

#include <algorithm>

using namespace morvane;
using namespace morvane::testing;

namespace fs = std::filesystem;

namespace {

// Fixture for one video whose title is passed to OneVideoRoutes; the members video and folder used
// below come from that base fixture.
struct SceneRoutes : OneVideoRoutes {
    SceneRoutes() : OneVideoRoutes("Відео") { }

    // Joins rest onto the video's path, so uri("scenes") addresses that video's scene list.
    std::string uri(std::string const& rest) const { return videos_uri(video + "/" + rest); }
    // Reads settings.json from disk rather than through the API; when the read yields no value the
    // helper returns JSON null, so contains() checks on it come out false.
    Json settings() const { return read_json_object_file(folder / "settings.json")->value_or(Json(nullptr)); }
    HttpResponse put_scenes(std::vector<Json> const& scenes)
    {
        // Wraps the list as an object with a scenes member, the shape the PUT route expects.
        return send("PUT", uri("scenes"), to_compact_json({ { "scenes", Json(scenes) } }));
    }
    HttpResponse upload(std::string const& file_name, std::string const& bytes = png_bytes)
    {
        // Sends a multipart form with a single part named file, holding bytes under file_name; by
        // default the bytes are the fixture's PNG.
        return send_form("POST", uri("images"), { { "file", bytes, file_name } });
    }
    std::vector<std::string> images() const
    {
        std::vector<std::string> names;
        // Lists the images folder on disk, throwing if the folder is missing; sorting gives a
        // stable order for comparison.
        for (auto const& entry : fs::directory_iterator(folder / "images"))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    // One scene as a client would post it; start defaults to JSON null, and every scene gets the
    // same text.
    static Json posted(uint64_t number, std::string const& key, Json start = nullptr)
    {
        return { { "number", number }, { "key", key }, { "start", start }, { "text", "Речення." } };
    }
    static Json refusal(std::string const& key, std::string const& name)
    {
        // The 400 body for an upload refused by its name: the translated message with the file
        // name filled in, and field set to images.
        return { { "error", translate_with_args(key, { { "name", name } }) }, { "field", "images" } };
    }
};

}

TEST_F(SceneRoutes, PutAndGetScenesWithTheirMedia)
{
    // Before any PUT the list is empty rather than absent.
    EXPECT_EQ(body_of(send("GET", uri("scenes"))), Json::parse(R"({"scenes":[]})"));

    // Two scenes, the second without a start time.
    auto const saved = put_scenes({ posted(3, "00-07", "0:07"), posted(4, "00-09") });
    ASSERT_EQ(saved.status, 200) << saved.body;
    // The answer echoes exactly what was written to disk.
    EXPECT_EQ(body_of(saved)["scenes"], settings()["scenes"]);

    // A hand-edited list that names a file that is gone, and an element that is no scene.
    auto stored = settings();
    // Only 3.png is created below, so gone.png stays a stale name in the stored list.
    stored["scenes"][0]["images"] = { "3.png", "gone.png" };
    stored["scenes"][0]["videos"] = { "00-07.mp4" };
    stored["scenes"].push_back(7);
    fs::create_directories(folder / "images");
    write_bytes(folder / "images/3.png", png_bytes);
    fs::create_directories(folder / "video");
    write_bytes(folder / "video/00-07.mp4", "clip");
    ASSERT_TRUE(write_json_file(folder / "settings.json", stored));

    auto const listed = body_of(send("GET", uri("scenes")))["scenes"];
    ASSERT_EQ(listed.size(), 3u);
    // The stored images list keeps the stale name, while imageItems lists only files that exist,
    // named by their stem without extension.
    EXPECT_EQ(listed[0]["images"], Json::array({ "3.png", "gone.png" }));
    ASSERT_EQ(listed[0]["imageItems"].size(), 1u);
    EXPECT_EQ(listed[0]["imageItems"][0]["name"], "3");
    ASSERT_EQ(listed[0]["videoItems"].size(), 1u);
    EXPECT_EQ(listed[0]["videoItems"][0]["name"], "00-07");
    // A scene with no images still gets an empty imageItems array.
    EXPECT_EQ(listed[1]["imageItems"], Json::array());
    // The element that is not a scene is passed through unchanged.
    EXPECT_EQ(listed[2], 7);
    EXPECT_EQ(settings(), stored) << "reading writes nothing back";
}

TEST_F(SceneRoutes, RefusedSceneAndPromptBodies)
{
    struct Case {
        std::string rest;
        std::string body;
        int status;
        Json answer;
    };
    // Each case names the path under the video, the raw body, the status and the error body.
    // 8388609 bytes is 8 MiB plus one; both routes answer it with 413 but under different error
    // keys.
    std::vector<Case> const cases {
        { "scenes", "{}", 400, error("scenesInvalid") },
        { "scenes", "[]", 400, error("badRequest") },
        { "scenes", R"({"scenes":[{"number":1,"key":"../x","text":""}]})", 400, error("scenesInvalid") },
        { "scenes", std::string(8388609, ' '), 413, error("scenesInvalid") },
        { "scenes/prompts", "not json", 400, error("flow.invalid") },
        { "scenes/prompts", R"({"prompts":{"0:07":{}}})", 400, error("flow.invalid") },
        { "scenes/prompts", std::string(8388609, ' '), 413, error("flow.tooBig") },
    };
    for (auto const& c : cases) {
        auto const response = send("PUT", uri(c.rest), c.body);
        // Only the first 60 characters of a body go into failure messages, which keeps the 8 MiB
        // cases readable.
        EXPECT_EQ(response.status, c.status) << c.rest << " " << c.body.substr(0, 60);
        EXPECT_EQ(body_of(response), c.answer) << c.rest << " " << c.body.substr(0, 60);
    }
    // None of the refused bodies created a scene list.
    EXPECT_FALSE(settings().contains("scenes"));

    // Prompts without a scene list are dropped quietly.
    EXPECT_EQ(send("PUT", uri("scenes/prompts"), R"({"prompts":{"00-07":{"imagePrompt":"x"}}})").status, 204);
    EXPECT_FALSE(settings().contains("scenes"));

    // Once a scene keyed 00-07 exists, prompts for that key are stored.
    ASSERT_EQ(put_scenes({ posted(3, "00-07") }).status, 200);
    EXPECT_EQ(send("PUT", uri("scenes/prompts"), R"({"prompts":{"00-07":{"imagePrompt":" a\r\nb "}}})").status, 204);
    // The prompt is trimmed and CR LF becomes LF: " a\r\nb " is stored as "a\nb".
    EXPECT_EQ(settings()["scenes"][0]["imagePrompt"], "a\nb");
}

TEST_F(SceneRoutes, GalleryUploadsAreKeptOnlyWhenTheirStoredNameTiesThemToAScene)
{
    // With no scenes at all the refusal uses a different key than when scenes exist but none
    // matches.
    EXPECT_EQ(body_of(upload("3.png")), refusal("imageNoScenes", "3.png"));
    ASSERT_EQ(put_scenes({ posted(3, "00-07", "0:07"), posted(12, "00-12", "0:12") }).status, 200);

    // 00-07 matches the key of scene 3. The file was sent as .jpg but is stored as .png, and the
    // type follows the PNG bytes rather than the name.
    auto const first = upload("00-07.jpg");
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(body_of(first)["name"], "00-07");
    EXPECT_EQ(body_of(first)["type"], "image/png");
    // A second upload under the same stem gets the suffix (2) and does not replace the first.
    EXPECT_EQ(body_of(upload("00-07.jpg"))["name"], "00-07 (2)");
    // 3 matches scene number 3.
    EXPECT_EQ(body_of(upload("3.png"))["name"], "3");
    // The raw stem has no time code at its start; the stored one has.
    EXPECT_EQ(body_of(upload(" 00-07.png"))["name"], "00-07 (3)");

    // Builds a name of 110 emoji whose raw stem ends with scene 12's number.
    std::string long_name;
    for (int i = 0; i < 110; ++i)
        long_name += "🎬";
    long_name += " 12.png"; // the stored stem is cut before the number
    struct Case {
        std::string name;
        std::string bytes;
        Json answer;
    };
    // Every refusal answers 400. Name refusals carry the raw name; the empty and oversized files
    // get fixed messages. The big file is png_bytes plus 10485760 - size + 1 filler bytes,
    // 10485761 in total, one byte over 10 MiB.
    std::vector<Case> const refused {
        { "12-34.png", png_bytes, refusal("imageNoScene", "12-34.png") },
        { "cover.png", png_bytes, refusal("imageNoScene", "cover.png") },
        { long_name, png_bytes, refusal("imageNoScene", long_name) },
        { "3.png", "plain text, not a picture", refusal("galleryUnsupported", "3.png") },
        { "", "", error("galleryRequired", "images") },
        { "big.png", png_bytes + std::string(10485760 - png_bytes.size() + 1, 'p'), error("galleryTooBig", "images") },
    };
    for (auto const& c : refused) {
        auto const response = upload(c.name, c.bytes);
        EXPECT_EQ(response.status, 400) << c.name;
        EXPECT_EQ(body_of(response), c.answer) << c.name;
    }
    // A raw body of 10551297 bytes (10 MiB plus 65537) is answered 413 with the same error body as
    // the oversized file part.
    auto const oversized = send("POST", uri("images"), std::string(10551297, 'x'),
        { { "Content-Type", "multipart/form-data; boundary=" + form_boundary } });
    EXPECT_EQ(oversized.status, 413);
    EXPECT_EQ(body_of(oversized), error("galleryTooBig", "images"));

    // A stored "a.png" makes the next one "a (2).png"; the counter is no scene number.
    ASSERT_EQ(put_scenes({ posted(2, "00-02") }).status, 200);
    write_bytes(folder / "images/a.png", png_bytes);
    // Refused by name even though scene 2 now exists.
    EXPECT_EQ(body_of(upload("a.png")), refusal("imageNoScene", "a.png"));

    // Only the accepted uploads and the hand-placed a.png remain; no refused upload left a file.
    EXPECT_EQ(images(), (std::vector<std::string> { "00-07 (2).png", "00-07 (3).png", "00-07.png", "3.png", "a.png" }));
}

TEST_F(SceneRoutes, DeletesReattachTheMedia)
{
    ASSERT_EQ(put_scenes({ posted(3, "00-07", "0:07") }).status, 200);
    // One image tied by key, one by number.
    ASSERT_EQ(upload("00-07.png").status, 201);
    ASSERT_EQ(upload("3.png").status, 201);
    fs::create_directories(folder / "video");
    // Clips named by key, by number, and by number with a _2 suffix.
    for (auto const* clip : { "00-07.mp4", "3.mp4", "3_2.mp4" })
        write_bytes(folder / "video" / clip, "clip");
    // Putting the same scene again picks up the files now on disk, so both images are attached.
    ASSERT_EQ(put_scenes({ posted(3, "00-07", "0:07") }).status, 200);
    EXPECT_EQ(settings()["scenes"][0]["images"], Json::array({ "00-07.png", "3.png" }));

    // After this delete the folder holds only 00-07.png, and the scene lists it and two clips
    // named by key, 00-07.mp4 and 00-07_2.mp4.
    EXPECT_EQ(send("DELETE", uri("scenes/images/" + media_id("00-07.png"))).status, 204);
    EXPECT_EQ(images(), (std::vector<std::string> { "00-07.png" }));
    auto scene = settings()["scenes"][0];
    EXPECT_EQ(scene["images"], Json::array({ "00-07.png" }));
    EXPECT_EQ(scene["videos"], Json::array({ "00-07.mp4", "00-07_2.mp4" }));

    // The plain videos and images routes each remove one file and drop it from the scene's lists.
    EXPECT_EQ(send("DELETE", uri("videos/" + media_id("00-07_2.mp4"))).status, 204);
    EXPECT_EQ(send("DELETE", uri("images/" + media_id("00-07.png"))).status, 204);
    scene = settings()["scenes"][0];
    EXPECT_EQ(scene["images"], Json::array());
    EXPECT_EQ(scene["videos"], Json::array({ "00-07.mp4" }));

    // Once 00-07.png is gone, both image delete routes answer 404 with the same error.
    for (auto const* rest : { "images/", "scenes/images/" }) {
        auto const missing = send("DELETE", uri(rest + media_id("00-07.png")));
        EXPECT_EQ(missing.status, 404) << rest;
        EXPECT_EQ(body_of(missing), error("notFound.image")) << rest;
    }
    // An unknown clip and an unknown video each get their own not-found key.
    EXPECT_EQ(body_of(send("DELETE", uri("videos/" + media_id("gone.mp4")))), error("notFound.videoFile"));
    EXPECT_EQ(body_of(send("GET", videos_uri("nope/scenes"))), error("notFound.video"));
}

TEST_F(SceneRoutes, TheVideoUpdateTakesTheSceneList)
{
    // Every PATCH is a form whose first part is the title, followed by the given parts.
    auto const patch = [&](std::vector<FormPart> parts) {
        parts.insert(parts.begin(), FormPart { "title", "Відео" });
        return send_form("PATCH", videos_uri(video), parts);
    };
    // The scenes part is checked like the PUT body: bad JSON and a negative number are both
    // scenesInvalid.
    EXPECT_EQ(body_of(patch({ { "scenes", "not json" } })), error("scenesInvalid"));
    EXPECT_EQ(body_of(patch({ { "scenes", R"([{"number":-1,"key":"1","text":""}])" } })), error("scenesInvalid"));

    // flow.json, written before the patch, supplies a video prompt for key 00-07.
    write_bytes(folder / "flow.json", R"({"scenes":{"00-07":{"kind":"video","prompt":"pan left"}}})");
    std::string const scenes = to_compact_json(Json::array({ posted(3, "00-07") }));
    // A generation result in the IMAGE block format; its ImagePrompt line becomes the image prompt
    // of scene 3.
    std::string const answer = "----------\nIMAGE 3\nImagePrompt: a fox\n----------\n";
    ASSERT_EQ(
        patch({ { "transcript", "Речення." }, { "scenes", scenes }, { "generationResult", answer } }).status, 200);
    auto scene = settings()["scenes"][0];
    EXPECT_EQ(scene["videoPrompt"], "pan left");
    EXPECT_EQ(scene["imagePrompt"], "a fox");

    // The same transcript with CR LF and trailing blanks keeps the prompts; a new one drops them.
    ASSERT_EQ(patch({ { "transcript", "Речення.\r\n  " }, { "scenes", scenes } }).status, 200);
    EXPECT_EQ(settings()["scenes"][0]["imagePrompt"], "a fox");
    ASSERT_EQ(patch({ { "transcript", "Інше речення." }, { "scenes", scenes } }).status, 200);
    scene = settings()["scenes"][0];
    // Both prompts are cleared to empty strings, not removed.
    EXPECT_EQ(scene["imagePrompt"], "");
    EXPECT_EQ(scene["videoPrompt"], "");

    // The transcript alone leaves the list as stored.
    auto const before = settings()["scenes"];
    ASSERT_EQ(patch({ { "transcript", "Третє." } }).status, 200);
    EXPECT_EQ(settings()["scenes"], before);
}
