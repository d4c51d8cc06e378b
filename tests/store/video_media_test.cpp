/*
 * Tests the per-video media store: uploaded audio, renders moved in from part files, the joined
 * audio and its record in settings.json, lookups by media identifier, listings of each kind, and
 * the editor project. The VideoMedia fixture builds a scratch root with channel folder "c" and one
 * video folder, then saves a title through update_video so that renders have a name to take. The
 * helper part writes bytes into a hidden part file inside the video folder and returns its path,
 * which the render and join calls then consume. Each test gets a fresh fixture, so no file carries
 * over from one test to the next.
 */
#include "files/json_file.hpp"
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "store/video_media.hpp"
#include "store/videos.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

// Twelve bytes: "RIFF", four zero bytes, then "WAVE". The explicit length keeps the embedded
// zeros, which a plain literal would cut at the first one. The join tests show that these bytes
// alone pass the WAV check.
std::string const wav_head = std::string("RIFF\0\0\0\0WAVE", 12);

struct VideoMedia : ::testing::Test {
    ScratchDir scratch { "video-media" };
    fs::path root = scratch / "root";
    // Store calls take identifiers made by folder_id, not folder names, so both the channel and
    // the video identifier are derived from their folder names.
    std::string channel = folder_id("c");
    std::string video;
    fs::path folder;

    VideoMedia()
    {
        fs::create_directories(root / "c");
        VideoForm form;
        form.title = "Intro: part 1";
        // The folder is made by hand before update_video, so the folder name "1. Intro part 1"
        // differs from the title "Intro: part 1". The render test relies on this to show that
        // names come from the title.
        fs::create_directories(root / "c/1. Intro part 1");
        video = folder_id("1. Intro part 1");
        folder = root / "c/1. Intro part 1";
        // value() throws if the save fails, so no test runs against a video that has no settings.
        update_video(root, channel, video, form).value();
    }

    // Returns the stored name, or an empty string after recording a failure, so a failed store
    // shows up as a mismatched name rather than a crash.
    std::string store_audio(std::string const& name, std::string const& extension, std::string const& bytes = "ID3")
    {
        auto const stored = store_audio_file(root, channel, video, name, extension, bytes);
        EXPECT_TRUE(stored) << debug_app_error(stored.error());
        return stored ? stored->name : "";
    }
    // The default name is the hidden part file that the render and join tests later check is gone.
    fs::path part(std::string const& bytes, std::string const& name = ".render-x.part")
    {
        write_bytes(folder / name, bytes);
        return folder / name;
    }
};

// All calls store into one folder, so the second "song.mp3" gets the numbered name. An empty stem
// falls back to a fixed default name. In "my:song?.wav" the colon becomes a blank and the question
// mark leaves nothing before the extension, while inner dots such as in "a.b" stay.
TEST_F(VideoMedia, AudioTakesASafeFreeName)
{
    EXPECT_EQ(store_audio("song.mp3", ".mp3"), "song.mp3");
    EXPECT_EQ(store_audio("song.mp3", ".mp3"), "song (2).mp3");
    EXPECT_EQ(store_audio(".mp3", ".mp3"), "Аудіо.mp3");
    EXPECT_EQ(store_audio("my:song?.wav", ".wav"), "my song.wav");
    EXPECT_EQ(store_audio("a.b.mp3", ".mp3"), "a.b.mp3");
}

// A user's own file under the joined audio's name would be replaced by the next join.
TEST_F(VideoMedia, AnUploadNeverTakesTheJoinedAudiosName)
{
    // Even the first upload under merged_audio_name is numbered (2), and the next one goes to (3),
    // so the reserved file never exists until a join writes it.
    EXPECT_EQ(store_audio(std::string(merged_audio_name), ".wav"), "Обʼєднане аудіо (2).wav");
    EXPECT_EQ(store_audio(std::string(merged_audio_name), ".wav"), "Обʼєднане аудіо (3).wav");
    EXPECT_FALSE(fs::exists(folder / merged_audio_name));
}

// Eight threads race for "take.mp3", each with its own bytes. All names must differ and each file
// must still hold the bytes of the thread that got its name, so no store wrote over a name another
// store had chosen.
TEST_F(VideoMedia, SimultaneousStoresOfOneNameNeverOverwriteEachOther)
{
    std::vector<std::thread> threads;
    std::vector<std::string> names(8);
    for (std::size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&, i] {
            // Each thread writes only names[i], and the joins below make those writes visible
            // before they are read.
            names[i] = store_audio_file(root, channel, video, "take.mp3", ".mp3", "ID3" + std::to_string(i))->name;
        });
    for (auto& thread : threads)
        thread.join();
    // The set is as large as the vector only when all eight names are distinct.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(read_bytes(folder / names[i]), "ID3" + std::to_string(i));
}

TEST_F(VideoMedia, RendersTakeTheTitleAndNeverReplaceAFile)
{
    // The render is named from the title with the colon dropped, gets the video/mp4 type, and its
    // part file is moved away.
    auto const first = store_render(root, channel, video, part("one")).value();
    EXPECT_EQ(first.name, "Intro part 1.mp4");
    EXPECT_EQ(first.mime, "video/mp4");
    // A second render is numbered (2) and leaves the first file's bytes "one" untouched.
    auto const second = store_render(root, channel, video, part("two")).value();
    EXPECT_EQ(second.name, "Intro part 1 (2).mp4");
    EXPECT_EQ(read_bytes(folder / "Intro part 1.mp4"), "one");
    EXPECT_FALSE(fs::exists(folder / ".render-x.part"));

    // A title of only question marks cleans to nothing, so the next render takes a fixed default
    // video name.
    VideoForm blank;
    blank.title = "???";
    update_video(root, channel, video, blank).value();
    EXPECT_EQ(store_render(root, channel, video, part("three")).value().name, "Відео.mp4");
}

// Two joins in a row: the second overwrites the single merged_audio_name file and rewrites
// mergedAudio with only the new sources.
TEST_F(VideoMedia, JoinedAudioReplacesItsFileAndRecordInPlace)
{
    auto sources = std::vector<std::string> { "a.wav", "b.mp3" };
    store_merged_audio(root, channel, video, part(wav_head + "first"), sources).value();
    auto const before = read_json_object_file(folder / "settings.json").value().value();
    std::vector<std::string> next { "c.wav" };
    auto const stored = store_merged_audio(root, channel, video, part(wav_head + "second"), next).value();
    EXPECT_EQ(stored.name, merged_audio_name);
    EXPECT_EQ(read_bytes(folder / merged_audio_name), wav_head + "second");

    auto const after = read_json_object_file(folder / "settings.json").value().value();
    // The key lists are compared in iteration order, so the join may neither add nor drop other
    // settings.
    std::vector<std::string> keys_before, keys_after;
    for (auto const& [key, value] : before.items())
        keys_before.push_back(key);
    for (auto const& [key, value] : after.items())
        keys_after.push_back(key);
    EXPECT_EQ(keys_before, keys_after);
    EXPECT_EQ(after["mergedAudio"]["file"], merged_audio_name);
    EXPECT_EQ(after["mergedAudio"]["sources"], Json::array({ "c.wav" }));
    // read_merged_audio_info gives back exactly the sources passed to the latest join.
    EXPECT_EQ(read_merged_audio_info(root, channel, video).value(), next);
}

TEST_F(VideoMedia, AJoinThatIsNoWavIsDeletedAndRefused)
{
    // Eleven bytes are one short of the header, and the ID3 bytes start wrongly. Both are refused
    // with mergedNotWav, and their part file is deleted anyway.
    for (auto const& bytes : { std::string(11, 'R'), std::string("ID3") + std::string(20, '\0') }) {
        auto const stored = store_merged_audio(root, channel, video, part(bytes), {});
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error(), AppError::bad_request(translate("mergedNotWav")));
        EXPECT_FALSE(fs::exists(folder / ".render-x.part"));
    }
    // The bare header passes even with an empty source list.
    EXPECT_TRUE(store_merged_audio(root, channel, video, part(wav_head), {}));
}

// Settings are edited by hand here. Entries in sources that are not strings are skipped. A
// mergedAudio that is no object gives an empty list, not an error.
TEST_F(VideoMedia, JoinedSourcesReadOnlyTheirStrings)
{
    auto settings = read_json_object_file(folder / "settings.json").value().value();
    settings["mergedAudio"] = Json { { "sources", Json::array({ "a.wav", 5, nullptr, "b.wav" }) } };
    write_json_file(folder / "settings.json", settings).value();
    EXPECT_EQ(read_merged_audio_info(root, channel, video).value(), (std::vector<std::string> { "a.wav", "b.wav" }));
    settings["mergedAudio"] = "text";
    write_json_file(folder / "settings.json", settings).value();
    EXPECT_TRUE(read_merged_audio_info(root, channel, video).value().empty());
}

TEST_F(VideoMedia, DeletingTheJoinedAudioKeepsItsRecord)
{
    store_merged_audio(root, channel, video, part(wav_head), std::vector<std::string> { "a.wav" }).value();
    // The joined file is deleted through the ordinary audio delete. The file goes, but its
    // mergedAudio record stays, so the sources can still be read.
    delete_audio_file(root, channel, video, media_id(merged_audio_name)).value();
    EXPECT_FALSE(fs::exists(folder / merged_audio_name));
    EXPECT_EQ(read_merged_audio_info(root, channel, video).value(), (std::vector<std::string> { "a.wav" }));
}

TEST_F(VideoMedia, IdentifiersThatLeaveTheFolderOrNameNoMediaAreNotFound)
{
    // The secret file sits one level above the video folder, so a lookup through "../" would have
    // to escape the folder to find it.
    write_bytes(root / "c/secret.mp3", "ID3");
    write_bytes(folder / "notes.txt", "text");
    fs::create_directories(folder / "images");
    // A parent-relative name, a text file, the settings file, a subfolder and an absent name must
    // all give the same not-found error.
    for (auto const& name : { "../secret.mp3", "notes.txt", "settings.json", "images", "missing.mp3" }) {
        auto const found = find_audio_file(root, channel, video, media_id(name));
        ASSERT_FALSE(found) << name;
        EXPECT_EQ(found.error(), AppError::not_found(translate("notFound.audio"))) << name;
    }
    // "%%" is passed raw rather than through media_id, and it still gives not found.
    EXPECT_EQ(find_render_file(root, channel, video, "%%").error().message, translate("notFound.videoFile"));
    EXPECT_EQ(find_image_file(root, channel, video, media_id("x.png")).error().message, translate("notFound.image"));
}

TEST_F(VideoMedia, ListingsOfKindsAndSubFolders)
{
    // With no images subfolder yet, the listing is empty rather than an error.
    EXPECT_TRUE(list_images_with_size(root, channel, video).value().empty());
    store_audio("a.mp3", ".mp3");
    write_bytes(folder / "clip.mp4", "mp4");
    write_bytes(folder / ".render-0123.part", "part");
    write_bytes(folder / "thumbnail.png", "png");
    fs::create_directories(folder / "images");
    fs::create_directories(folder / "video");
    write_bytes(folder / "images/10.png", "x");
    write_bytes(folder / "images/9.png", "x");
    write_bytes(folder / "video/12-30.mp4", "x");
    write_bytes(folder / "video/2.webm", "x");

    auto names = [](std::vector<MediaFile> const& files) {
        std::vector<std::string> list;
        for (auto const& file : files)
            list.push_back(file.name);
        return list;
    };
    // Files are told apart by kind. The part file and thumbnail.png appear in no listing, while
    // images and clips come from their subfolders in natural order, 9 before 10 and 2 before 12.
    EXPECT_EQ(names(list_audio_files(root, channel, video).value()), (std::vector<std::string> { "a.mp3" }));
    EXPECT_EQ(names(list_render_files(root, channel, video).value()), (std::vector<std::string> { "clip.mp4" }));
    EXPECT_EQ(list_image_names(root, channel, video).value(), (std::vector<std::string> { "9.png", "10.png" }));
    EXPECT_EQ(list_clip_names(root, channel, video).value(), (std::vector<std::string> { "2.webm", "12-30.mp4" }));
}

TEST_F(VideoMedia, EditorProjectIsStoredAsItComes)
{
    // An absent editor.json reads as an empty optional, and a file holding a non-object reads as
    // an empty object.
    EXPECT_FALSE(read_editor_project(root, channel, video).value());
    write_bytes(folder / "editor.json", "[1, 2]");
    EXPECT_EQ(read_editor_project(root, channel, video).value(), Json::object());
    Json const project { { "version", 1 }, { "clips", Json::array() }, { "extra", "kept" } };
    write_editor_project(root, channel, video, project).value();
    // A written project is stored as pretty JSON plus a newline, and it is read back whole, the
    // unknown "extra" key included.
    EXPECT_EQ(read_bytes(folder / "editor.json"), to_pretty_json(project) + "\n");
    EXPECT_EQ(read_editor_project(root, channel, video).value(), project);
}

}
