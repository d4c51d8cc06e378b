// A save decides the whole new content of a file and writes it once; a read reads it once.
// So a reader never sees half of a save, and a crash leaves the old file or the new one.

#include "api/video_fixture.hpp"
#include "files/json_file.hpp"
#include "support/folder_events.hpp"

#include <functional>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

// Fixture adding the route prefix for the one channel that VideoRoutes creates; the tests below
// count file events in a watched folder through FolderEvents.
struct SingleWrites : VideoRoutes {
    std::string channel_uri = "/channels/" + channel;
};

TEST_F(SingleWrites, ChannelSettingsSaveIsOneWriteInTheKeyOrderOfSettingEachKey)
{
    auto const file = channel_folder / "settings.json";
    // The stored file holds keys the settings view never returns (name, image, the timestamps,
    // extra) and the singular scenesGenerationPrompt, so the file check below can see where each
    // key ends up.
    write_bytes(file,
        R"({"name":"Канал","image":null,"createdAt":"c","updatedAt":"u","scenesGenerationPrompt":"Old","extra":1,"days":5})");
    FolderEvents events(channel_folder);
    // The body gives only keyId and voiceId under elevenLabs; the expected file shows the other
    // fields filled with defaults (stability 0.5, similarity 0.75) in the same write as the
    // changed days and the new prompts list.
    auto const saved = send("PUT", channel_uri + "/settings",
        R"({"days":7,"elevenLabs":{"keyId":"","voiceId":"v"},"scenesGenerationPrompts":[{"id":"p1","name":"N","prompt":"P"}]})");
    ASSERT_EQ(saved.status, 200) << saved.body;
    // One replacement means the completion of elevenLabs, the clearing of the singular prompt and
    // the new values all reached disk in a single whole-file swap.
    EXPECT_EQ(events.replacements("settings.json"), 1u);
    // Existing keys keep their places, new ones follow in the order they are set.
    EXPECT_EQ(read_bytes(file), R"({
  "name": "Канал",
  "image": null,
  "createdAt": "c",
  "updatedAt": "u",
  "scenesGenerationPrompt": null,
  "extra": 1,
  "days": 7,
  "elevenLabs": {
    "keyId": "",
    "voiceId": "v",
    "voiceName": "",
    "modelId": "",
    "modelName": "",
    "stability": 0.5,
    "similarity": 0.75
  },
  "scenesGenerationPrompts": [
    {
      "id": "p1",
      "name": "N",
      "prompt": "P"
    }
  ]
}
)");
    // The response holds only the settings view, without name, image, timestamps or extra, and a
    // later GET must return exactly the same object.
    Json const view = Json::parse(R"({"days":7,"elevenLabs":{"keyId":"","voiceId":"v","voiceName":"","modelId":"",
        "modelName":"","stability":0.5,"similarity":0.75},"scenesGenerationPrompts":[{"id":"p1","name":"N","prompt":"P"}]})");
    EXPECT_EQ(body_of(saved), view);

    // forget drops the events counted so far, so the open count below belongs to the GET alone.
    events.forget();
    EXPECT_EQ(body_of(send("GET", channel_uri + "/settings")), view);
    EXPECT_EQ(events.opens("settings.json"), 1u);

    // The older prompt is migrated from the same read.
    write_bytes(file, R"({"days":3,"scenesGenerationPrompt":"Old"})");
    // The file is replaced with an old-form one that has only days and the singular prompt.
    events.forget();
    // The value 3 shows this GET read the rewritten file rather than answering from the earlier
    // save.
    EXPECT_EQ(body_of(send("GET", channel_uri + "/settings"))["days"], 3);
    EXPECT_EQ(events.opens("settings.json"), 1u);
}

// Saves that complete a file lacking keys and then change it write it once, not twice.
TEST_F(SingleWrites, CompletingAndChangingAFileIsOneWrite)
{
    fs::create_directory(root / "Другий");
    auto const video_folder = channel_folder / "1. Old";
    fs::create_directory(video_folder);
    // The video is addressed by the id that folder_id derives from its folder name, so no create
    // request is needed for it.
    std::string const video = folder_id("1. Old");
    struct Case {
        std::string what;
        std::function<HttpResponse()> save;
        fs::path folder;
        std::vector<std::string> files; // each replaced exactly once
    };
    // Each case names the folder to watch: the name change lands in the channel's settings.json,
    // visibility and order land in the root settings.json, and the video save replaces both its
    // settings and its transcript.
    std::vector<Case> const cases {
        { "channel name",
            [&] {
                return send_form("PATCH", channel_uri, { { "name", "Новий" } });
            },
            channel_folder, { "settings.json" } },
        { "channel visibility",
            [&] {
                return send_form("PATCH", channel_uri, { { "name", "Канал" }, { "visible", "0" } });
            },
            root, { "settings.json" } },
        { "channel order",
            [&] {
                return send("PUT", "/channels/order", to_compact_json(Json { { "ids", Json::array({ channel }) } }));
            },
            root, { "settings.json" } },
        { "video",
            [&] {
                return send_form("PATCH", videos_uri(video), { { "title", "Old" }, { "transcript", "[00:00] Hi." } });
            },
            video_folder, { "settings.json", "transcription.txt" } },
    };
    // All files are reset before each case, so every case starts from incomplete files whatever
    // the previous case wrote.
    for (auto const& c : cases) {
        // Each file lacks keys (and the video its transcript), so the save also completes it.
        write_bytes(channel_folder / "settings.json", R"({"name":"Канал"})");
        write_bytes(root / "settings.json", R"({"channels":{}})");
        write_bytes(video_folder / "settings.json", R"({"title":"Old"})");
        fs::remove(video_folder / "transcription.txt");

        // The watcher starts after the reset writes, so only the save's own replacements are
        // counted.
        FolderEvents events(c.folder);
        auto const response = c.save();
        EXPECT_LT(response.status, 300) << c.what << ": " << response.body;
        for (auto const& file : c.files)
            EXPECT_EQ(events.replacements(file), 1u) << c.what << ": " << file;
    }
    // Checked after the last case: the video save wrote the transcript and completed the settings
    // with the stored title first, then the added keys in this order.
    EXPECT_EQ(read_bytes(video_folder / "transcription.txt"), "[00:00] Hi.");
    auto const video_settings = **read_json_object_file(video_folder / "settings.json");
    std::vector<std::string> keys;
    for (auto const& [key, value] : video_settings.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "title", "thumbnail", "uploaded", "createdAt", "updatedAt" }));
}

TEST_F(SingleWrites, ScheduleReadsEachChannelsSettingsOnce)
{
    write_bytes(
        channel_folder / "settings.json", R"({"name":"Канал","image":null,"createdAt":"c","updatedAt":"u","days":7})");
    auto const video_folder = channel_folder / "1. Out";
    fs::create_directory(video_folder);
    write_bytes(
        video_folder / "settings.json", R"({"title":"Out","uploaded":true,"uploadedAt":"2026-01-01T00:00:00.000Z"})");

    FolderEvents events(channel_folder);
    auto const schedule = body_of(send("GET", "/schedule"));
    ASSERT_EQ(schedule.size(), 1u);
    EXPECT_EQ(schedule[0]["days"], 7);
    EXPECT_EQ(schedule[0]["channel"]["name"], "Канал");
    // One open, although the schedule entry takes both days and the channel name from that same
    // file.
    EXPECT_EQ(events.opens("settings.json"), 1u);
}

}
