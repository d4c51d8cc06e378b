/*
 * Tests three file-name helpers. sanitize_file_name turns any title into a name valid under the
 * Windows rules, and uses the fallback when nothing is left. unique_file_name picks a name not yet
 * present in a folder by putting a counter before the last extension. store_under_free_name keeps
 * choosing names for as long as its store callback reports that the target already exists.
 */
#include "files/file_names.hpp"
#include "support/repeat.hpp"
#include "support/scratch_dir.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace morvane;
using namespace morvane::testing;

namespace {

// Leaves a real, non-empty file at the path; the stream is a temporary, so the file is closed at
// the end of the statement.
void touch(std::filesystem::path const& path)
{
    std::ofstream(path) << "x";
}

}

TEST(SanitizeFileName, AppliesTheWindowsRules)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // Reserved device names get a leading underscore in any case and with any extension, while
    // "com10" and "console" stay as they are. Separators and control characters become single
    // spaces, and trailing dots and spaces are dropped.
    Case const cases[] = {
        { "  My:video?  ", "My video" }, { "a/b\\c", "a b c" }, { "Title...", "Title" }, { "Title. . .", "Title" },
        { "***", "fallback" }, { "", "fallback" }, { "....", "fallback" }, { "CON", "_CON" }, { "NUL", "_NUL" },
        { "con.txt", "_con.txt" }, { "nul.wav", "_nul.wav" }, { "Com1.mp3", "_Com1.mp3" }, { "lpt0", "_lpt0" },
        { "com10.mp3", "com10.mp3" }, { "console", "console" }, { "Канал\tпро\nкотів", "Канал про котів" },
        { "a\xC2\xA0\xE3\x80\x80"
          "b",
            "a b" }, // no-break space and ideographic space
        { "x\x7F"
          "y",
            "x\x7F"
            "y" }, // DEL is kept
        { "bad\xFF"
          "byte",
            "bad\xEF\xBF\xBD"
            "byte" }, // invalid UTF-8 becomes U+FFFD
    };
    for (auto const& c : cases)
        EXPECT_EQ(sanitize_file_name(c.input, "fallback"), c.expected) << c.input;
}

TEST(SanitizeFileName, KeepsTheFirst120Characters)
{
    // Each "я" is two bytes in UTF-8, so keeping 120 of 130 shows that the limit counts
    // characters, not bytes.
    EXPECT_EQ(sanitize_file_name(repeat("я", 130), "f"), repeat("я", 120));
    // Cutting 119 a's, a space and ten b's at 120 characters leaves a trailing space, which is
    // dropped; in the next case the cut leaves a trailing dot, which stays.
    EXPECT_EQ(sanitize_file_name(repeat("a", 119) + " " + repeat("b", 10), "f"), repeat("a", 119));
    EXPECT_EQ(sanitize_file_name(repeat("a", 119) + ".b", "f"), repeat("a", 119) + ".");
    EXPECT_EQ(sanitize_file_name(repeat("x", 10000), "f").size(), 120u);
}

TEST(UniqueFileName, CountsPastTakenNamesOfAnyKind)
{
    morvane::testing::ScratchDir dir("names");
    EXPECT_EQ(unique_file_name(dir.path(), "clip.mp4"), "clip.mp4");
    touch(dir / "clip.mp4");
    touch(dir / "clip (2).mp4");
    // Counting starts at 2 and passes every taken number, so with "clip (2).mp4" present the
    // result is 3.
    EXPECT_EQ(unique_file_name(dir.path(), "clip.mp4"), "clip (3).mp4");

    std::filesystem::create_directory(dir / "notes");
    EXPECT_EQ(unique_file_name(dir.path(), "notes"), "notes (2)");
    // The link points at a path that does not exist, and its name still counts as taken.
    std::filesystem::create_symlink(dir / "gone", dir / "link.wav");
    EXPECT_EQ(unique_file_name(dir.path(), "link.wav"), "link (2).wav");

    touch(dir / "archive.tar.gz");
    touch(dir / ".env");
    // The counter goes before the last extension only, and a name whose only dot comes first is
    // treated as having no extension.
    EXPECT_EQ(unique_file_name(dir.path(), "archive.tar.gz"), "archive.tar (2).gz");
    EXPECT_EQ(unique_file_name(dir.path(), ".env"), ".env (2)");
}

TEST(UniqueFileName, CutsTheStemToFitTheByteLimit)
{
    morvane::testing::ScratchDir dir("names");
    std::string const wanted = repeat("ї", 200) + ".wav"; // 404 bytes
    std::string const first = unique_file_name(dir.path(), wanted);
    EXPECT_LE(first.size(), max_file_name_bytes);
    EXPECT_TRUE(first.ends_with(".wav"));
    // The stem is cut on whole two-byte characters: 125 of them are 250 bytes, plus the four of
    // ".wav".
    EXPECT_EQ(first, repeat("ї", 125) + ".wav");
    touch(dir / first);
    std::string const second = unique_file_name(dir.path(), wanted);
    EXPECT_LE(second.size(), max_file_name_bytes);
    EXPECT_TRUE(second.ends_with(" (2).wav"));
}

TEST(StoreUnderFreeName, MovesOnPastNamesTakenMeanwhileAndReportsOtherFailures)
{
    morvane::testing::ScratchDir dir("free-names");
    touch(dir / "take.wav");

    // Another store takes each name the moment before this one places its file.
    std::vector<std::string> tried;
    // Because the callback touches each target before answering, the next pick skips that name;
    // the third try succeeds.
    auto stored = store_under_free_name(dir.path(), "take.wav", [&](std::filesystem::path const& target) {
        tried.push_back(target.filename().string());
        touch(target);
        return tried.size() < 3 ? std::make_error_code(std::errc::file_exists) : std::error_code();
    });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, "take (4).wav");
    EXPECT_EQ(tried, (std::vector<std::string> { "take (2).wav", "take (3).wav", "take (4).wav" }));

    auto refused = store_under_free_name(
        dir.path(), "new.wav", [](auto const&) { return std::make_error_code(std::errc::permission_denied); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, AppError::Kind::Internal);

    // A name that is always taken again ends the loop instead of spinning.
    auto crowded = store_under_free_name(
        dir.path(), "busy.wav", [](auto const&) { return std::make_error_code(std::errc::file_exists); });
    // This callback never creates the file, so the picker keeps offering the same free name.
    ASSERT_FALSE(crowded.has_value());
    EXPECT_EQ(crowded.error().message, "no free file name for busy.wav");

    // The name tried is the picker's.
    auto kept_back = store_under_free_name(
        dir.path(), "x.wav", [](auto const&) { return std::error_code(); },
        [](std::filesystem::path const&, std::string_view) { return std::string("chosen.wav"); });
    // A picker passed as the fourth argument supplies the name that is tried and returned.
    EXPECT_EQ(kept_back, "chosen.wav");
}
