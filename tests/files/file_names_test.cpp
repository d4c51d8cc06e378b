#include "files/file_names.hpp"
#include "text/natural_order.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace morvane;

namespace {

std::string repeat(std::string_view piece, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-names-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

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
    EXPECT_EQ(sanitize_file_name(repeat("я", 130), "f"), repeat("я", 120));
    EXPECT_EQ(sanitize_file_name(repeat("a", 119) + " " + repeat("b", 10), "f"), repeat("a", 119));
    EXPECT_EQ(sanitize_file_name(repeat("a", 119) + ".b", "f"), repeat("a", 119) + ".");
    EXPECT_EQ(sanitize_file_name(repeat("x", 10000), "f").size(), 120u);
}

TEST(UniqueFileName, CountsPastTakenNamesOfAnyKind)
{
    TempDir dir;
    EXPECT_EQ(unique_file_name(dir.path, "clip.mp4"), "clip.mp4");
    touch(dir.path / "clip.mp4");
    touch(dir.path / "clip (2).mp4");
    EXPECT_EQ(unique_file_name(dir.path, "clip.mp4"), "clip (3).mp4");

    std::filesystem::create_directory(dir.path / "notes");
    EXPECT_EQ(unique_file_name(dir.path, "notes"), "notes (2)");
    std::filesystem::create_symlink(dir.path / "gone", dir.path / "link.wav");
    EXPECT_EQ(unique_file_name(dir.path, "link.wav"), "link (2).wav");

    touch(dir.path / "archive.tar.gz");
    touch(dir.path / ".env");
    EXPECT_EQ(unique_file_name(dir.path, "archive.tar.gz"), "archive.tar (2).gz");
    EXPECT_EQ(unique_file_name(dir.path, ".env"), ".env (2)");
}

TEST(UniqueFileName, CutsTheStemToFitTheByteLimit)
{
    TempDir dir;
    std::string const wanted = repeat("ї", 200) + ".wav"; // 404 bytes
    std::string const first = unique_file_name(dir.path, wanted);
    EXPECT_LE(first.size(), max_file_name_bytes);
    EXPECT_TRUE(first.ends_with(".wav"));
    EXPECT_EQ(first, repeat("ї", 125) + ".wav");
    touch(dir.path / first);
    std::string const second = unique_file_name(dir.path, wanted);
    EXPECT_LE(second.size(), max_file_name_bytes);
    EXPECT_TRUE(second.ends_with(" (2).wav"));
}

TEST(NaturalCmp, ComparesCaseInsensitivelyWithDigitRunsByValue)
{
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    Case const cases[] = {
        { "file2", "file10", -1 },
        { "File10", "file10", 0 },
        { "a01", "a1", 0 },
        { "0", "000", 0 },
        { "a", "a1", -1 },
        { "a1b", "a01c", -1 },
        { "a1", "ab", -1 },
        { "Ярик", "ярик", 0 },
        { "ΣΑΣ", "σας", 0 }, // full mapping: a word-final capital sigma lowers to ς
        { "İ", "i̇", 0 }, // one character becomes two
        { "x99999999999999999999999", "x100000000000000000000000", -1 },
        { "٣", "4", 1 }, // only ASCII digits count as digits
        { "", "", 0 },
        { "", "a", -1 },
    };
    for (auto const& c : cases) {
        auto const order = natural_cmp(c.a, c.b);
        int const got = order < 0 ? -1 : (order > 0 ? 1 : 0);
        EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
        auto const reverse = natural_cmp(c.b, c.a);
        EXPECT_EQ(reverse < 0 ? -1 : (reverse > 0 ? 1 : 0), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(NaturalCmp, SortIsStable)
{
    std::vector<std::string> names { "a10", "a9", "A1", "a01" };
    sort_natural(names, [](std::string const& s) -> std::string_view { return s; });
    EXPECT_EQ(names, (std::vector<std::string> { "A1", "a01", "a9", "a10" }));
}
