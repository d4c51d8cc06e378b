/*
 * Checks GET /schedule, which reports for each qualifying channel its period in days, its latest
 * publication time and its next unpublished video. The Schedule fixture writes channel settings
 * and video settings.json files straight to disk, numbering video folders in the order given. Each
 * test therefore only lists channels and videos, then reads the schedule. A channel is left out
 * when it is hidden, when nothing is published, or when days is text, a fraction or too large.
 */
#include "api/video_fixture.hpp"
#include "files/json_file.hpp"
#include "store/channels.hpp"
#include "store/videos.hpp"

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

struct Schedule : VideoRoutes {
    // A channel folder with `days` in its settings and videos whose uploadedAt is given
    // (none: not published).
    void channel_with(std::string const& name, Json days,
        std::vector<std::pair<std::string, std::optional<std::string>>> const& videos)
    {
        fs::create_directories(root / name);
        // value() makes the test throw if the channel cannot be read or its settings cannot be
        // updated.
        get_channel(root, folder_id(name)).value();
        update_channel_settings_file(root, folder_id(name), { { "days", std::move(days) } }).value();
        // Video folders are named "1. Title", "2. Title" and so on, in list order.
        uint64_t number = 1;
        for (auto const& [title, uploaded_at] : videos) {
            auto const folder = root / name / (std::to_string(number++) + ". " + title);
            // uploaded mirrors whether a time was given, and uploadedAt is written only then.
            Json settings { { "title", title }, { "thumbnail", nullptr }, { "uploaded", uploaded_at.has_value() } };
            if (uploaded_at)
                settings["uploadedAt"] = *uploaded_at;
            fs::create_directories(folder);
            write_json_file(folder / "settings.json", settings).value();
        }
    }
    Json schedule() { return body_of(send("GET", "/schedule")); }
};

TEST_F(Schedule, OnlyVisibleChannelsWithAPeriodAndAPublicationQualify)
{
    // Each channel but the last breaks one rule: no publication, days as a string, a fractional
    // period, a period of 400, or hidden.
    channel_with("No uploads", 7, { { "Draft", std::nullopt } });
    channel_with("Days as text", "7", { { "Out", "2026-01-01T00:00:00.000Z" } });
    channel_with("Fraction", 7.5, { { "Out", "2026-01-01T00:00:00.000Z" } });
    channel_with("Too long", 400, { { "Out", "2026-01-01T00:00:00.000Z" } });
    channel_with("Hidden", 7, { { "Out", "2026-01-01T00:00:00.000Z" } });
    set_channel_visible(root, folder_id("Hidden"), false).value();
    channel_with("Weekly", 7, { { "Next one", std::nullopt }, { "Out", "2026-01-01T00:00:00.000Z" } });

    auto const entries = schedule();
    ASSERT_EQ(entries.size(), 1u) << entries;
    EXPECT_EQ(entries[0]["channel"]["name"], "Weekly");
    EXPECT_EQ(entries[0]["days"], 7);
    EXPECT_EQ(entries[0]["lastUploadedAt"], "2026-01-01T00:00:00.000Z");
    // The next video is the unpublished first folder, with no thumbnail URL.
    EXPECT_EQ(entries[0]["video"],
        (Json { { "id", folder_id("1. Next one") }, { "title", "Next one" }, { "thumbnailUrl", nullptr } }));
}

TEST_F(Schedule, TheLatestPublicationWinsAndTiesGoToTheLaterVideo)
{
    // A and B are the same instant, written in UTC and in +02:00; B is later in the list and wins,
    // and C is not a time.
    channel_with(
        "Tie", 3, { { "A", "2026-03-01T12:00:00.000Z" }, { "B", "2026-03-01T14:00:00+02:00" }, { "C", "not a time" } });
    channel_with("Only bad", 3, { { "A", "not a time" } });
    auto const entries = schedule();
    ASSERT_EQ(entries.size(), 2u) << entries;
    EXPECT_EQ(entries[0]["lastUploadedAt"], "2026-03-01T14:00:00+02:00");
    // All three videos are published, so there is no next video.
    EXPECT_TRUE(entries[0]["video"].is_null());
    // A channel whose only time does not parse still appears, with the raw text as its last
    // publication.
    EXPECT_EQ(entries[1]["lastUploadedAt"], "not a time");
}

TEST_F(Schedule, NoStorageFolderIsAStorageError)
{
    auto config = state.config->current();
    // An empty base folder makes the route answer 503 with storageNotConfigured.
    config.base_folder = "";
    state.config->save(config).value();
    auto const response = send("GET", "/schedule");
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(body_of(response)["error"], translate("storageNotConfigured"));
}

}
