/*
 * Tests the file helpers: splitting names into stem and extension; atomic pretty JSON writes;
 * tolerant JSON object reads that complain on stderr; CRLF text files held as LF in memory;
 * listing real subfolders; folder times through links; and exclusive creation with fixed
 * permissions. Most cases also check, through entries_of, that no temporary file is left behind.
 */
#include "files/file_io.hpp"
#include "files/folders.hpp"
#include "files/json_file.hpp"
#include "files/name_parts.hpp"
#include "files/text_file.hpp"
#include "support/scratch_dir.hpp"
#include "text/rfc3339.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

// Sorted so that comparisons do not depend on directory iteration order.
std::vector<std::string> entries_of(fs::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

TEST(NameParts, StemAndExtension)
{
    struct Case {
        std::string_view name, stem, extension;
    };
    // The extension is the suffix from the last dot. A name starting with its only dot has neither
    // stem nor extension, and a trailing dot is kept both in the stem and as the extension ".".
    Case const cases[] = {
        { "clip.final.mp4", "clip.final", ".mp4" },
        { "image.png", "image", ".png" },
        { "a.b.c", "a.b", ".c" },
        { "notes", "notes", "" },
        { ".hidden", "", "" },
        { ".png", "", "" },
        { "report.", "report.", "." },
        { "", "", "" },
        { "Відео.WAV", "Відео", ".WAV" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(file_stem(c.name), c.stem) << c.name;
        EXPECT_EQ(file_extension(c.name), c.extension) << c.name;
    }
}

TEST(JsonFile, WritesPrettyWithOneLineFeed)
{
    ScratchDir dir;
    auto const path = dir / "settings.json";
    ASSERT_TRUE(write_json_file(path, Json::object()).has_value());
    EXPECT_EQ(read_bytes(path), "{}\n");

    Json value = Json::object();
    value["title"] = "Канал \"1\"";
    value["list"] = Json::array({ 1, Json::array(), Json::object() });
    ASSERT_TRUE(write_json_file(path, value).has_value());
    // Two-space indent, one final line feed, empty containers kept as "[]" and "{}", quotes
    // escaped and Cyrillic written as is.
    EXPECT_EQ(
        read_bytes(path), "{\n  \"title\": \"Канал \\\"1\\\"\",\n  \"list\": [\n    1,\n    [],\n    {}\n  ]\n}\n");
    // No temporary file is left beside the target.
    EXPECT_EQ(entries_of(dir.path()), (std::vector<std::string> { "settings.json" }));
}

TEST(JsonFile, FailedWriteReportsTheErrorAndLeavesNoTemporaryFile)
{
    ScratchDir dir;
    // A folder in the target's place cannot be replaced by a file.
    fs::create_directories(dir / "settings.json" / "inside");
    auto written = write_json_file(dir / "settings.json", Json { { "new", 2 } });
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, AppError::Kind::Internal);
    EXPECT_NE(written.error().message.find(" (os error "), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir / "settings.json" / "inside"));
    EXPECT_EQ(entries_of(dir.path()), (std::vector<std::string> { "settings.json" }));

    auto missing_folder = write_json_file(dir / "gone" / "x.json", Json::object());
    ASSERT_FALSE(missing_folder.has_value());
    EXPECT_NE(missing_folder.error().message.find("(os error 2)"), std::string::npos);
}

// Four writers each write a roughly 200 KB object three times while a reader reads 200 times.
// Every read that finds a file must see a whole object with "writer", which only holds if each
// write replaces the file at once.
TEST(JsonFile, ConcurrentWritersNeverTearTheFile)
{
    ScratchDir dir;
    auto const path = dir / "settings.json";
    std::vector<std::jthread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            Json value = Json::object();
            value["writer"] = w;
            value["padding"] = std::string(200000, static_cast<char>('a' + w));
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(write_json_file(path, value).has_value());
        });
    std::jthread reader([&] {
        for (int i = 0; i < 200; ++i) {
            auto read = read_json_object_file(path);
            ASSERT_TRUE(read.has_value());
            // An empty optional means the file does not exist yet, before the first write lands.
            if (*read) {
                EXPECT_TRUE((*read)->contains("writer")) << "torn file read";
            }
        }
    });
    // Clearing the vector joins each jthread before the reader is joined and the folder is
    // checked.
    writers.clear();
    reader.join();
    EXPECT_EQ(entries_of(dir.path()), (std::vector<std::string> { "settings.json" }));
}

TEST(JsonFile, ReadsObjectsTolerantly)
{
    ScratchDir dir;
    struct Case {
        std::string_view name;
        std::string_view bytes;
        std::string_view object; // compact form of the result
        bool complains;
    };
    Case const cases[] = {
        { "two-boms.json", "\xEF\xBB\xBF\xEF\xBB\xBF{\"b\":1,\"a\":2}", R"({"b":1,"a":2})", false },
        { "empty.json", "", "{}", true },
        { "array.json", "[1, 2]", "{}", false },
        { "null.json", " null ", "{}", false },
        { "trailing.json", "{\"a\":1} x", "{}", true },
        { "deep.json", std::string_view("[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", 64), "{}",
            false },
    };
    for (auto const& c : cases) {
        auto const path = dir / std::string(c.name);
        write_bytes(path, c.bytes);
        ::testing::internal::CaptureStderr();
        auto read = read_json_object_file(path);
        auto const stderr_text = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(read.has_value()) << c.name;
        ASSERT_TRUE(read->has_value()) << c.name;
        EXPECT_EQ(to_compact_json(**read), c.object) << c.name;
        if (c.complains || c.name == "deep.json")
            EXPECT_TRUE(stderr_text.starts_with("Пошкоджений " + path.string() + ": ")) << stderr_text;
        else
            EXPECT_EQ(stderr_text, "") << c.name;
        if (!stderr_text.empty()) {
            EXPECT_TRUE(stderr_text.ends_with("\n"));
            EXPECT_EQ(std::count(stderr_text.begin(), stderr_text.end(), '\n'), 1);
        }
        // A read never rewrites the file, even when it falls back to {}.
        EXPECT_EQ(read_bytes(path), c.bytes) << "the file is never changed";
    }

    // A missing file is success with an empty optional, not an error.
    auto missing = read_json_object_file(dir / "missing.json");
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());

    // Unlike text files, invalid UTF-8 in JSON is an error and is not replaced.
    write_bytes(dir / "latin1.json", "{\"a\":\"\xE9\"}");
    auto not_utf8 = read_json_object_file(dir / "latin1.json");
    ASSERT_FALSE(not_utf8.has_value());
    EXPECT_EQ(not_utf8.error().kind, AppError::Kind::Internal);

    EXPECT_FALSE(read_json_object_file(dir.path()).has_value()) << "a folder is a read failure";
}

TEST(TextFile, CrLfOnDiskLfInMemory)
{
    ScratchDir dir;
    auto const path = dir / "text.txt";
    // On write a bare LF becomes CRLF, while an existing CRLF and a lone CR are kept:
    // "a\r\nb\nc\r" becomes "a\r\nb\r\nc\r".
    ASSERT_TRUE(write_text_file(path, "a\r\nb\nc\r").has_value());
    EXPECT_EQ(read_bytes(path), "a\r\nb\r\nc\r");
    ASSERT_TRUE(write_text_file(path, "\n\r\n\r\r\n").has_value());
    EXPECT_EQ(read_bytes(path), "\r\n\r\n\r\r\n");

    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    // On read, CRLF becomes LF, both BOMs are stripped, a lone CR stays, and each invalid byte
    // becomes U+FFFD.
    Case const cases[] = {
        { "x\r\ny", "x\ny" },
        { "\xEF\xBB\xBF\xEF\xBB\xBFСценарій\r", "Сценарій\r" },
        { "a\xFF\xC3z", "a\xEF\xBF\xBD\xEF\xBF\xBDz" },
        { "", "" },
    };
    for (auto const& c : cases) {
        write_bytes(path, c.bytes);
        auto read = read_optional_text(path);
        ASSERT_TRUE(read.has_value() && read->has_value());
        EXPECT_EQ(**read, c.text);
    }
    auto missing = read_optional_text(dir / "none.txt");
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());
    EXPECT_FALSE(read_optional_text(dir.path()).has_value());
}

TEST(Folders, ListsRealSubfoldersOnly)
{
    ScratchDir dir;
    fs::create_directory(dir / "b");
    fs::create_directory(dir / "a");
    // Symlinks to folders, dangling links and files are left out, and a non-UTF-8 name comes back
    // with U+FFFD.
    fs::create_directory(dir / std::string("bad\xFF"));
    write_bytes(dir / "file.txt", "x");
    fs::create_directory_symlink(dir / "a", dir / "link-to-a");
    fs::create_symlink(dir / "nowhere", dir / "dangling");

    auto listed = list_subfolders(dir.path());
    ASSERT_TRUE(listed.has_value());
    std::sort(listed->begin(), listed->end());
    EXPECT_EQ(*listed, (std::vector<std::string> { "a", "b", "bad\xEF\xBF\xBD" }));

    auto missing = list_subfolders(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, AppError::Kind::Internal);
    // A path to a file fails just as a missing path does.
    EXPECT_FALSE(list_subfolders(dir / "file.txt").has_value());
}

TEST(Folders, TimesFollowLinks)
{
    using namespace std::chrono;
    ScratchDir dir;
    fs::create_directory(dir / "video");
    fs::create_directory_symlink(dir / "video", dir / "link");
    // Flooring to milliseconds and subtracting 2 s allows for clock and filesystem time
    // granularity. The fixed-width 24-character "YYYY-MM-DDTHH:MM:SS.mmmZ" form sorts as plain
    // text in time order.
    auto before = floor<milliseconds>(system_clock::now()) - 2s;
    auto times = folder_times(dir / "link");
    ASSERT_TRUE(times.has_value());
    EXPECT_EQ(times->created.size(), 24u);
    EXPECT_TRUE(times->modified.ends_with("Z"));
    EXPECT_GE(times->modified, format_timestamp(before));
    EXPECT_LE(times->created, times->modified);

    auto missing = folder_times(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, AppError::Kind::Internal);
    EXPECT_NE(missing.error().message.find("(os error 2)"), std::string::npos);
}

TEST(SafeWrite, ExclusiveCreateNeverReplaces)
{
    ScratchDir dir;
    auto const path = dir / "secret.key";
    // An empty error code means success; a second call fails with file_exists and leaves "first"
    // in place.
    EXPECT_FALSE(create_file_exclusively(path, "first", 0600));
    EXPECT_EQ(create_file_exclusively(path, "second", 0600), std::errc::file_exists);
    EXPECT_EQ(read_bytes(path), "first");
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The file is created with exactly mode 0600, and no other entry appears in the folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entries_of(dir.path()), (std::vector<std::string> { "secret.key" }));
}
