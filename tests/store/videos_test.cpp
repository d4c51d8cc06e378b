/*
 * Tests the video store over one channel folder. Creation picks the next number and a folder name
 * from the title, refuses titles that clash or cannot be folder names, and writes settings.json
 * and the text files. Reads fill in settings for folders made by hand. Listings sort unpublished
 * videos first, and updates change settings and texts while the folder keeps its name. The Videos
 * fixture makes a channel folder with a Cyrillic name. titled builds a form holding only a title,
 * and settings_of reads a video's settings.json. Tests that need another layout build their own
 * scratch root with channel "c".
 */
#include "files/json_file.hpp"
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "store/video_media.hpp"
#include "store/videos.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <thread>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

struct Videos : ::testing::Test {
    ScratchDir scratch { "videos" };
    fs::path root = scratch / "root";
    fs::path channel_folder = root / "Канал";
    std::string channel = folder_id("Канал");

    Videos() { fs::create_directories(channel_folder); }

    VideoForm titled(std::string title)
    {
        VideoForm form;
        form.title = std::move(title);
        return form;
    }
    Json settings_of(std::string const& folder)
    {
        // value() throws on a read error, and value_or gives null when the file is absent, so key
        // checks also work on folders without settings.
        return read_json_object_file(channel_folder / folder / "settings.json").value().value_or(Json());
    }
};

// The next number is one past the largest leading number. "12.5 Update" counts as 12, "3.Trip"
// counts as 3 even without a blank, and folders with no number are ignored. Arabic-Indic digits
// count as no number. 18446744073709551616, one past the 64-bit unsigned maximum, is ignored as
// well, so both of those cases start at 1.
TEST_F(Videos, NumbersFollowTheLargestNumberedFolder)
{
    struct Case {
        std::vector<std::string> folders;
        std::string expected;
    };
    for (auto const& [folders, expected] : std::vector<Case> {
             { {}, "1. New" },
             { { "1. A", "7. B", "notes" }, "8. New" },
             { { "12.5 Update" }, "13. New" },
             { { "3.Trip" }, "4. New" },
             { { "١٢. Arabic digits" }, "1. New" },
             { { "18446744073709551616. Too big" }, "1. New" },
         }) {
        // Each case gets its own scratch root, so folders never carry over between cases.
        ScratchDir local("video-numbers");
        fs::create_directories(local / "root/c");
        for (auto const& folder : folders)
            fs::create_directories(local / "root/c" / folder);
        auto const created = create_video(local / "root", folder_id("c"), titled("New"));
        ASSERT_TRUE(created) << debug_app_error(created.error());
        EXPECT_EQ(created->path.filename(), expected);
    }
}

TEST_F(Videos, NoNumberIsLeftAfterTheLargest)
{
    // 18446744073709551615 is the largest 64-bit unsigned value, so no next number exists and
    // creation fails as an internal error.
    fs::create_directory(channel_folder / "18446744073709551615. Last");
    auto const created = create_video(root, channel, titled("Next"));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind, AppError::Kind::Internal);
}

// A title clashes when, ignoring case, it equals what follows a folder's number, dot and blanks.
// "12.5 Update" leaves "5 Update", "1. 4. Trip" leaves "4. Trip", and the Arabic-Indic number is
// stripped here even though it gives no number for counting. A title equal to a whole folder name
// like "4. Trip" does not clash, since that folder's rest is "Trip".
TEST_F(Videos, TitlesClashWithTheRestOfAFolderNameIgnoringCase)
{
    struct Case {
        std::string folder;
        std::string title;
        bool clashes;
    };
    for (auto const& [folder, title, clashes] : std::vector<Case> {
             { "4. TRIP", "Trip", true },
             { "3.Trip", "trip", true },
             { "12.5 Update", "5 update", true },
             { "١. Арабські", "арабські", true },
             { "4. Trip", "4. Trip", false },
             { "1. 4. Trip", "4. Trip", true },
         }) {
        ScratchDir local("video-clash");
        fs::create_directories(local / "root/c" / folder);
        auto const created = create_video(local / "root", folder_id("c"), titled(title));
        // !created is true on failure, so it must equal clashes.
        EXPECT_EQ(!created, clashes) << folder << " / " << title;
        if (clashes) {
            EXPECT_EQ(created.error(), AppError::validation(translate("videoExists"), "title"));
        }
    }
}

TEST_F(Videos, TitlesThatAreNoFolderNameAreRefusedAndNothingIsMade)
{
    // A trailing dot, a colon, a double blank and the reserved device name CON are each refused
    // with invalidFolderName on the title field.
    for (auto const* title : { "Trip.", "a: b", "two  blanks", "CON.txt" }) {
        auto const created = create_video(root, channel, titled(title));
        ASSERT_FALSE(created) << title;
        EXPECT_EQ(created.error(), AppError::validation(translate("invalidFolderName"), "title")) << title;
    }
    // A 300-character title is refused with the same message.
    auto const created = create_video(root, channel, titled(std::string(300, 'a')));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().message, translate("invalidFolderName"));
    // After every refusal the channel folder must hold no subfolder, so a refused creation leaves
    // nothing behind.
    for (auto const& entry : fs::directory_iterator(channel_folder))
        EXPECT_FALSE(entry.is_directory()) << entry.path();
}

TEST_F(Videos, CreationWritesSettingsAndTextsAndTheReadCompletesThem)
{
    // A bare creation writes an empty transcription.txt but no text.txt.
    auto const plain = create_video(root, channel, titled("Plain")).value();
    EXPECT_FALSE(fs::exists(plain.path / "text.txt"));
    EXPECT_EQ(read_bytes(plain.path / "transcription.txt"), "");
    auto const settings = settings_of("1. Plain");
    std::vector<std::string> keys;
    for (auto const& [key, value] : settings.items())
        keys.push_back(key);
    // Settings get exactly these five keys in this order, with thumbnail null and uploaded false.
    EXPECT_EQ(keys, (std::vector<std::string> { "title", "thumbnail", "createdAt", "updatedAt", "uploaded" }));
    EXPECT_EQ(settings["uploaded"], false);
    EXPECT_TRUE(settings["thumbnail"].is_null());

    VideoForm form = titled("With texts");
    form.script = "line one\nline two";
    form.transcript = "[00:00] one";
    form.thumbnail = ImageData { "image/png", std::string("\x89PNG\r\n\x1A\n", 8) + "png" };
    auto const full = create_video(root, channel, form).value();
    // The script is stored with CRLF line ends but read back with LF, and the thumbnail file is
    // named thumbnail.png.
    EXPECT_EQ(read_bytes(full.path / "text.txt"), "line one\r\nline two");
    EXPECT_EQ(full.script, "line one\nline two");
    EXPECT_EQ(full.transcript, "[00:00] one");
    EXPECT_EQ(full.thumbnail, "thumbnail.png");
    EXPECT_TRUE(fs::exists(full.path / "thumbnail.png"));
}

TEST_F(Videos, AForeignFolderListsAsItIsAndIsCompletedWhenOpened)
{
    // These folders are made by hand. "6. Damaged" has unreadable settings and a text.txt with
    // three leading bytes and CRLF line ends.
    fs::create_directory(channel_folder / "5. Old");
    fs::create_directory(channel_folder / "6. Damaged");
    write_bytes(channel_folder / "6. Damaged/settings.json", "{not json");
    write_bytes(channel_folder / "6. Damaged/text.txt", "\xEF\xBB\xBFscript\r\nend");

    // Listing shows the folder name as the title, strips the leading bytes and CRs from the
    // script, and writes no file.
    auto const listed = list_videos(root, channel).value();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].title, "5. Old");
    EXPECT_EQ(listed[1].script, "script\nend");
    EXPECT_FALSE(fs::exists(channel_folder / "5. Old/settings.json"));
    EXPECT_FALSE(fs::exists(channel_folder / "5. Old/transcription.txt"));

    // Opening with get_video writes settings (the title from the folder, uploaded false, createdAt
    // as returned) and transcription.txt.
    auto const opened = get_video(root, channel, folder_id("5. Old")).value();
    EXPECT_EQ(opened.title, "5. Old");
    auto const settings = settings_of("5. Old");
    EXPECT_EQ(settings["title"], "5. Old");
    EXPECT_EQ(settings["uploaded"], false);
    EXPECT_EQ(settings["createdAt"], opened.created_at);
    EXPECT_TRUE(fs::exists(channel_folder / "5. Old/transcription.txt"));

    // Unreadable settings are replaced when the folder is opened.
    get_video(root, channel, folder_id("6. Damaged")).value();
    EXPECT_EQ(settings_of("6. Damaged")["title"], "6. Damaged");
}

TEST_F(Videos, UnknownVideoIsNotFound)
{
    auto const video = get_video(root, channel, "nothing");
    ASSERT_FALSE(video);
    EXPECT_EQ(video.error(), AppError::not_found(translate("notFound.video")));
}

// Unpublished videos come first, then published ones. Within each group titles compare numbers by
// value, so "Video 2" precedes "Video 10".
TEST_F(Videos, ListingPutsUnpublishedFirstThenTitlesInNaturalOrder)
{
    for (auto const* title : { "Video 10", "Video 2", "Published" })
        create_video(root, channel, titled(title)).value();
    VideoForm publish;
    publish.uploaded = true;
    // "Published" was created third, so its folder is "3. Published". The form sets only uploaded
    // and leaves the title as it is.
    update_video(root, channel, folder_id("3. Published"), publish).value();
    std::vector<std::string> titles;
    auto const videos = list_videos(root, channel).value();
    for (auto const& video : videos)
        titles.push_back(video.title);
    EXPECT_EQ(titles, (std::vector<std::string> { "Video 2", "Video 10", "Published" }));
}

// Marking uploaded twice keeps the first uploadedAt, and the sleep lets the clock move so an
// overwrite would show. Unmarking removes the key from settings, and marking again sets a new
// time.
TEST_F(Videos, UpdateMarksUploadedOnceAndUnmarkingRemovesTheTime)
{
    auto const id = create_video(root, channel, titled("Trip")).value().id;
    VideoForm mark;
    mark.uploaded = true;
    auto const first = update_video(root, channel, id, mark).value();
    ASSERT_TRUE(first.uploaded_at);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(update_video(root, channel, id, mark).value().uploaded_at, first.uploaded_at);

    VideoForm unmark;
    unmark.uploaded = false;
    EXPECT_FALSE(update_video(root, channel, id, unmark).value().uploaded_at);
    EXPECT_FALSE(settings_of("1. Trip").contains("uploadedAt"));
    auto const again = update_video(root, channel, id, mark).value();
    EXPECT_NE(again.uploaded_at, first.uploaded_at);
}

TEST_F(Videos, UpdateChangesTitleTextsAndThumbnailButNeverTheFolder)
{
    auto const id = create_video(root, channel, titled("Trip")).value().id;
    VideoForm remove;
    // Removing a thumbnail the video never had leaves the setting null, not an error.
    remove.thumbnail = RemovePicture {};
    EXPECT_TRUE(settings_of("1. Trip")["thumbnail"].is_null());
    update_video(root, channel, id, remove).value();
    EXPECT_TRUE(settings_of("1. Trip")["thumbnail"].is_null());

    VideoForm change = titled("Holiday");
    change.script = "a\nb";
    // An empty generation result leaves no generation.txt.
    change.generation_result = "";
    change.thumbnail = ImageData { "image/gif", "GIF89a" };
    auto const updated = update_video(root, channel, id, change).value();
    EXPECT_EQ(updated.title, "Holiday");
    EXPECT_EQ(updated.id, id);
    // The title changes to "Holiday", but the folder keeps its name "1. Trip" and the id stays the
    // same.
    EXPECT_EQ(updated.path.filename(), "1. Trip");
    EXPECT_EQ(read_bytes(updated.path / "text.txt"), "a\r\nb");
    EXPECT_FALSE(fs::exists(updated.path / "generation.txt"));
    EXPECT_EQ(updated.thumbnail, "thumbnail.gif");

    VideoForm replace;
    // A thumbnail of another type replaces thumbnail.gif with thumbnail.png and deletes the old
    // file.
    replace.thumbnail = ImageData { "image/png", std::string("\x89PNG\r\n\x1A\n", 8) };
    EXPECT_EQ(update_video(root, channel, id, replace).value().thumbnail, "thumbnail.png");
    EXPECT_FALSE(fs::exists(updated.path / "thumbnail.gif"));
    auto const path = video_thumbnail_path(root, channel, id).value();
    EXPECT_EQ(path, updated.path / "thumbnail.png");
}

TEST_F(Videos, AStoredThumbnailThatIsNoPlainNameGivesNoPath)
{
    auto const video = create_video(root, channel, titled("Trip")).value();
    // A stored thumbnail with a parent step, an empty name, a slash or a lone dot gives an empty
    // path rather than an error, so the path never leaves the video folder.
    for (auto const* stored : { "../settings.json", "", "a/b.png", "." }) {
        auto settings = settings_of("1. Trip");
        settings["thumbnail"] = stored;
        write_json_file(video.path / "settings.json", settings).value();
        EXPECT_FALSE(video_thumbnail_path(root, channel, video.id).value()) << stored;
    }
}

TEST_F(Videos, TheTranscriptSaveAndRequestUpdatesNeverLoseEachOthersChange)
{
    auto const id = create_video(root, channel, titled("Trip")).value().id;
    // One thread saves the transcript 40 times while this thread updates settings 40 times and
    // then the title. The final read must hold both last values, so neither writer dropped the
    // other's change.
    std::thread saver([&] {
        for (int i = 0; i < 40; ++i)
            save_video_transcript(root, channel, id, "transcript " + std::to_string(i)).value();
    });
    for (int i = 0; i < 40; ++i) {
        VideoForm form;
        // Alternating uploaded makes every update change the settings.
        form.uploaded = i % 2 == 0;
        update_video(root, channel, id, form).value();
    }
    VideoForm form = titled("Final");
    update_video(root, channel, id, form).value();
    saver.join();
    auto const video = get_video(root, channel, id).value();
    EXPECT_EQ(video.title, "Final");
    EXPECT_EQ(video.transcript, "transcript 39");
    EXPECT_EQ(read_bytes(video.path / "transcription.txt"), "transcript 39");
}

}
