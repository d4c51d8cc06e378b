/*
 * Tests the id helpers and the media-file lookups. folder_id turns a folder name into a fixed
 * 8-character id, and find_folder_by_id maps such an id back to a name. Media ids encode the file
 * name itself and decode back only when given in their canonical form. list_media_files and
 * find_media_file read one folder's regular files through a function that maps extensions to MIME
 * types.
 */
#include "store/identifiers.hpp"
#include "store/media_files.hpp"
#include "support/scratch_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace morvane;
using namespace morvane::testing;

// The fixed expected value pins the hash so ids stay stable. Every id, including those for empty,
// Cyrillic, slash-containing and invalid UTF-8 names, is 8 characters from the URL-safe base64
// alphabet.
TEST(FolderId, IsAStableCaseSensitiveHashPrefix)
{
    EXPECT_EQ(folder_id("abc"), "ungWv48B");
    EXPECT_NE(folder_id("Abc"), folder_id("abc"));
    for (std::string_view name :
        { std::string_view(""), std::string_view("Мій канал"), std::string_view("a/b"), std::string_view("\xFF", 1) }) {
        auto const id = folder_id(name);
        EXPECT_EQ(id.size(), 8u);
        EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
    }
}

// With duplicate names the first match wins. The second id differs from folder_id("abc") only in
// the case of its last character, so ids compare case-sensitively. The error message is built from
// the kind word, so "video" gives "Video not found."
TEST(FindFolderById, TakesTheFirstMatchOrAnswersNotFound)
{
    std::vector<std::string> const names { "news", "abc", "abc" };
    EXPECT_EQ(find_folder_by_id(names, folder_id("abc"), "channel"), "abc");
    auto const missing = find_folder_by_id(names, "ungWv48b", "video");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, AppError::Kind::NotFound);
    EXPECT_EQ(missing.error().message, "Video not found.");
}

// media_name_from_id decodes a media id back to the file name. It refuses padding, a last
// character whose spare bits are not zero ("YWJ"), a character outside the alphabet, a length that
// holds no whole byte, and the empty id. It also refuses ids of names that are "." or "..", or
// that contain a slash, backslash, NUL or invalid UTF-8.
TEST(MediaNameFromId, AcceptsOnlyTheCanonicalIdOfAPlainName)
{
    EXPECT_EQ(media_name_from_id(media_id("Запис 1.wav")), "Запис 1.wav");
    std::string const id = media_id("ab"); // "YWI": the last character carries two spare bits
    EXPECT_EQ(id, "YWI");
    for (std::string const& bad :
        { id + "=", std::string("YWJ"), std::string("YWI+"), std::string("Y"), media_id(".."), media_id("."),
            media_id("a/b"), media_id("a\\b"), media_id(std::string("a\0b", 3)), media_id("\xFF\xFE"), std::string() })
        EXPECT_EQ(media_name_from_id(bad), std::nullopt) << bad;
}

// Gives each media test its own scratch directory.
class MediaFiles : public ::testing::Test {
protected:
    ScratchDir dir { "media" };
};

// A missing folder lists as empty, not as an error. The .txt and .mp4 files are unknown to the
// audio filter, c.wav is a directory and link.wav is a symlink, so all of them are skipped even
// though the link points to a regular file. The id, MIME type, size of 5 bytes, path and
// 24-character creation stamp all come from b.wav.
TEST_F(MediaFiles, ListsRegularFilesThatTheFilterKnows)
{
    EXPECT_TRUE(list_media_files(dir / "missing", audio_mime_from_extension)->empty());

    write_bytes(dir / "b.wav", "12345");
    write_bytes(dir / "notes.txt", "x");
    write_bytes(dir / "clip.mp4", "x");
    std::filesystem::create_directory(dir / "c.wav");
    std::filesystem::create_symlink(dir / "b.wav", dir / "link.wav");
    auto const files = list_media_files(dir.path(), audio_mime_from_extension);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 1u);
    auto const& file = files->front();
    EXPECT_EQ(file.name, "b.wav");
    EXPECT_EQ(file.id, media_id("b.wav"));
    EXPECT_EQ(file.mime, "audio/wav");
    EXPECT_EQ(file.size, 5u);
    EXPECT_EQ(file.path, dir / "b.wav");
    EXPECT_EQ(file.created_at.size(), 24u);
    EXPECT_GT(file.modified_ms, 0u);
}

// Lookup works only on what the folder and filter list. A padded id, a clip the audio filter does
// not know, a nested path, an absent file and an undecodable id all give NotFound. The message
// comes from the kind word, so "videoFile" gives "Video file not found."
TEST_F(MediaFiles, FindsByIdAndRefusesEverythingElseAsNotFound)
{
    write_bytes(dir / "b.wav", "x");
    write_bytes(dir / "clip.mp4", "x");
    std::filesystem::create_directory(dir / "sub");
    write_bytes(dir / "sub" / "deep.wav", "x");
    EXPECT_EQ(find_media_file(dir.path(), audio_mime_from_extension, media_id("b.wav"), "audio")->name, "b.wav");

    for (std::string const& id : { media_id("b.wav") + "=", media_id("clip.mp4"), media_id("sub/deep.wav"),
             media_id("missing.wav"), std::string("!!") }) {
        auto const found = find_media_file(dir.path(), audio_mime_from_extension, id, "audio");
        ASSERT_FALSE(found) << id;
        EXPECT_EQ(found.error().kind, AppError::Kind::NotFound);
    }
    EXPECT_EQ(find_media_file(dir.path(), video_mime_from_extension, media_id("b.wav"), "videoFile").error().message,
        "Video file not found.");
}

// Sets both access and modification time one day before the epoch. modified_ms is unsigned, so the
// listing reports 0 instead of a negative value.
TEST_F(MediaFiles, ClampsTimesBefore1970ToZero)
{
    write_bytes(dir / "old.png", "x");
    timespec const times[2] = { { -86400, 0 }, { -86400, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "old.png").c_str(), times, 0), 0);
    auto const files = list_media_files(dir.path(), image_mime_from_extension);
    ASSERT_EQ(files->size(), 1u);
    EXPECT_EQ(files->front().modified_ms, 0u);
}
