/*
 * Tests the channel store, where a root directory holds one folder per channel. The root
 * settings.json keeps each channel's order and visibility, and each folder's own settings.json
 * keeps its name, picture and timestamps. Each test gets a fresh scratch root from the Channels
 * fixture, builds folders and settings files with its helpers, calls a store function and then
 * checks both the returned values and the JSON written back. Channels are addressed by folder_id
 * of the folder name, so tests compute ids from names instead of writing them out.
 */
#include "files/json_file.hpp"
#include "i18n/translate.hpp"
#include "store/channel_creation.hpp"
#include "store/channels.hpp"
#include "store/identifiers.hpp"
#include "store/picture_file.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace morvane;
using namespace morvane::testing;

namespace {

// Fixture giving every test its own scratch root plus helpers that write and read the settings
// files the store works on.
class Channels : public ::testing::Test {
protected:
    ScratchDir root { "channels" };

    // A null settings argument leaves the folder without settings.json, so the store has to create
    // or complete it. ASSERT_TRUE inside this void helper returns only from the helper, not from
    // the calling test.
    void make_channel(std::string const& folder, Json settings = nullptr)
    {
        std::filesystem::create_directory(root / folder);
        if (!settings.is_null()) {
            ASSERT_TRUE(write_json_file(root / folder / "settings.json", settings));
        }
    }
    void write_root(Json const& settings) { ASSERT_TRUE(write_json_file(root / "settings.json", settings)); }
    // Assumes the file exists and holds a JSON object; both dereferences are unchecked here.
    Json read_json(std::filesystem::path const& path) { return **read_json_object_file(path); }
    Json read_root() { return read_json(root / "settings.json"); }

    // Returns (name, order) pairs in the order list_channels_sorted gives. On an error it records
    // a failure with the error message and returns an empty list, so a later list comparison also
    // fails.
    std::vector<std::pair<std::string, int64_t>> listed()
    {
        std::vector<std::pair<std::string, int64_t>> out;
        auto const channels = list_channels_sorted(root.path());
        EXPECT_TRUE(channels) << (channels ? "" : channels.error().message);
        for (auto const& channel : channels.value_or(std::vector<Channel> {}))
            out.emplace_back(channel.name, channel.order);
        return out;
    }
};

using Listing = std::vector<std::pair<std::string, int64_t>>;

}

// Listing an empty root is expected to create the root settings file with an empty channels object
// as a side effect.
TEST_F(Channels, AnEmptyRootListsNothingAndGetsItsSettingsFile)
{
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(read_root(), Json::parse(R"({"channels":{}})"));
}

// The expected order shows natural sorting: numbers compare by value and case is ignored, so
// "video 2" comes before "Video 10" although plain byte order would reverse them. New entries get
// orders 1, 2 and 3 and are stored as order plus visible true.
TEST_F(Channels, NewFoldersTakeTheNextOrdersInNaturalOrder)
{
    for (auto const* name : { "Video 10", "video 2", "Alpha" })
        make_channel(name);
    EXPECT_EQ(listed(), (Listing { { "Alpha", 1 }, { "video 2", 2 }, { "Video 10", 3 } }));
    EXPECT_EQ(read_root()["channels"]["Alpha"], Json::parse(R"({"order":1,"visible":true})"));
}

// Each case writes a root settings file with an extra "keep" key before "channels", lists the
// folders "old" and "new", and checks the order read for old and the order given to new. For
// example, with old at 5 and gone at -3, new gets 6, the largest stored order plus one. If only
// negative orders are stored, new still gets 1. The order 2^64-1 saturates to the int64 maximum,
// and new also gets the maximum instead of wrapping around.
TEST_F(Channels, StoredEntriesAreReadAndCompletedAsSpecified)
{
    struct Case {
        std::string name;
        Json stored_entries; // folder "old" always exists
        int64_t expected_old;
        int64_t expected_new;
    };
    Case const cases[] = {
        { "largest order plus one",
            Json::parse(R"({"old":{"order":5,"visible":true},"gone":{"order":-3,"visible":true}})"), 5, 6 },
        { "only negative orders", Json::parse(R"({"old":{"order":-3,"visible":true}})"), -3, 1 },
        { "missing order counts as zero", Json::parse(R"({"old":{"visible":true}})"), missing_order, 1 },
        { "a string order is missing", Json::parse(R"({"old":{"order":"7","visible":true}})"), missing_order, 1 },
        { "fractions truncate", Json::parse(R"({"old":{"order":2.9,"visible":true}})"), 2, 3 },
        { "huge unsigned saturates", Json::parse(R"({"old":{"order":18446744073709551615,"visible":true}})"),
            std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() },
        { "not an object", Json::parse(R"({"old":3})"), missing_order, 1 },
    };
    // The trace labels any failure with the case name, and a fresh scratch directory per case
    // keeps the cases from sharing settings.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir { "entries" };
        std::filesystem::create_directory(dir / "old");
        std::filesystem::create_directory(dir / "new");
        ASSERT_TRUE(write_json_file(dir / "settings.json", Json { { "keep", 1 }, { "channels", c.stored_entries } }));
        auto const entries = list_channel_entries(dir.path(), std::vector<std::string> { "old", "new" });
        ASSERT_TRUE(entries);
        // Looks the entry up through a projection onto its folder field.
        auto order_of = [&](std::string const& folder) {
            return std::ranges::find(*entries, folder, &ChannelEntry::folder)->order;
        };
        EXPECT_EQ(order_of("old"), c.expected_old);
        EXPECT_EQ(order_of("new"), c.expected_new);
        auto const written = **read_json_object_file(dir / "settings.json");
        EXPECT_EQ(written.begin().key(), "keep"); // other keys stay in place
        // The stored order of old is rewritten to the normalized value, so 2.9 becomes 2 and a
        // string "7" becomes missing_order in the file as well.
        EXPECT_EQ(written["channels"]["old"]["order"], c.expected_old);
        // Only the first case stores an entry for a folder that does not exist, and that entry
        // must survive the rewrite.
        if (c.stored_entries.contains("gone")) {
            EXPECT_TRUE(written["channels"].contains("gone"));
        }
    }
}

// Entry keys are compared byte for byte, so "Foo" does not match folder "foo". foo gets a new
// entry with order 2 (1 + 1), and the unmatched "Foo" is kept and completed with visible true.
TEST_F(Channels, EntriesMatchFoldersByteForByte)
{
    make_channel("foo");
    write_root(Json::parse(R"({"channels":{"Foo":{"order":1}}})"));
    EXPECT_EQ(listed(), (Listing { { "foo", 2 } }));
    auto const channels = read_root()["channels"];
    EXPECT_EQ(channels["Foo"], Json::parse(R"({"order":1,"visible":true})")); // completed, kept
    EXPECT_EQ(channels["foo"]["order"], 2);
}

// The display name comes from the folder's "name" setting only when that is a non-blank string.
// The blank name and the number 5 fall back to the folder names, while " Padded " is shown with
// its spaces. Among the three ties at order 1 the names decide: a-folder, c-folder, then Zeta. The
// hidden channel is still listed.
TEST_F(Channels, SortsByOrderThenDisplayNameAndKeepsTies)
{
    make_channel("b-folder", Json { { "name", "Zeta" } });
    make_channel("a-folder", Json { { "name", "  " } });
    make_channel("c-folder", Json { { "name", 5 } });
    make_channel("d-folder", Json { { "name", " Padded " } });
    write_root(Json::parse(R"({"channels":{"b-folder":{"order":1,"visible":true},"a-folder":{"order":1,"visible":false},
        "c-folder":{"order":1,"visible":true},"d-folder":{"order":0,"visible":true}}})"));
    EXPECT_EQ(listed(), (Listing { { " Padded ", 0 }, { "a-folder", 1 }, { "c-folder", 1 }, { "Zeta", 1 } }));
    auto const hidden = get_channel(root.path(), folder_id("a-folder"));
    EXPECT_FALSE(hidden->visible);
}

// Only updatedAt is missing here, so reading appends just that key at the end. The existing keys
// keep their order and the unknown "extra" key survives. The stamp is 24 characters long.
TEST_F(Channels, ReadingCompletesTheChannelSettingsOnlyWhenAKeyIsMissing)
{
    make_channel("one",
        Json { { "name", "One" }, { "image", "channel_image.png" }, { "createdAt", "2026-01-01T00:00:00.000Z" },
            { "extra", true } });
    auto const channel = get_channel(root.path(), folder_id("one"));
    ASSERT_TRUE(channel);
    auto const stored = read_json(root / "one" / "settings.json");
    std::vector<std::string> keys;
    for (auto const& [key, value] : stored.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "name", "image", "createdAt", "extra", "updatedAt" }));
    EXPECT_EQ(stored["updatedAt"], channel->updated_at);
    EXPECT_EQ(channel->updated_at.size(), 24u);

    // Raw bytes are compared instead of parsed JSON, so a second read that only reformatted the
    // file would also fail the test.
    std::string const before = read_bytes(root / "one" / "settings.json");
    ASSERT_TRUE(get_channel(root.path(), folder_id("one")));
    EXPECT_EQ(read_bytes(root / "one" / "settings.json"), before);
}

// An empty picture name and a name that contains a path part are both treated as no picture.
// channel_image_path answers nullopt instead of a path.
TEST_F(Channels, EmptyOrPathLikePictureNamesMeanNoPicture)
{
    make_channel("a", Json { { "image", "" } });
    make_channel("b", Json { { "image", "../settings.json" } });
    EXPECT_FALSE(get_channel(root.path(), folder_id("a"))->image);
    EXPECT_EQ(*channel_image_path(root.path(), folder_id("a")), std::nullopt);
    EXPECT_EQ(*channel_image_path(root.path(), folder_id("b")), std::nullopt);
}

// ".." matches no folder id and gives NotFound. A missing root and a root that is a regular file
// both give a Storage error, and the message names the path.
TEST_F(Channels, UnknownIdsAndMissingRootsAnswerTheirErrors)
{
    EXPECT_EQ(get_channel(root.path(), "..").error().kind, AppError::Kind::NotFound);
    auto const missing = list_channels_sorted(root / "nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, AppError::Kind::Storage);
    EXPECT_NE(missing.error().message.find("nowhere"), std::string::npos);
    write_bytes(root / "file", "x");
    EXPECT_EQ(list_channels_sorted(root / "file").error().kind, AppError::Kind::Storage);
}

// Fields not set in the designated initializer are left unchanged. Renaming changes only the
// stored name and stamps a new updatedAt.
TEST_F(Channels, UpdateChangesNameAndPictureAndStampsTheTime)
{
    make_channel("ch", Json { { "name", "Old" }, { "image", nullptr }, { "createdAt", "c" }, { "updatedAt", "u" } });
    std::string const id = folder_id("ch");

    auto const renamed = update_channel(root.path(), id, ChannelUpdate { .name = "New" });
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name, "New");
    EXPECT_NE(renamed->updated_at, "u");
    EXPECT_TRUE(std::filesystem::exists(root / "ch")); // the folder keeps its name

    // RemovePicture stores a null image in the channel's settings file.
    auto const removed = update_channel(root.path(), id, ChannelUpdate { .image = RemovePicture {} });
    EXPECT_EQ(read_json(root / "ch" / "settings.json")["image"], nullptr);

    // The picture file name is channel_image plus an extension chosen from the MIME type.
    auto const with_png
        = update_channel(root.path(), id, ChannelUpdate { .image = ImageData { "image/png", "png-1" } });
    EXPECT_EQ(with_png->image, "channel_image.png");
    EXPECT_EQ(read_bytes(root / "ch" / "channel_image.png"), "png-1");

    // The same name again must keep a picture (the old one is not deleted after the write).
    ASSERT_TRUE(update_channel(root.path(), id, ChannelUpdate { .image = ImageData { "image/png", "png-2" } }));
    EXPECT_EQ(read_bytes(root / "ch" / "channel_image.png"), "png-2");

    // Switching to JPEG writes channel_image.jpg and is expected to delete the earlier PNG.
    auto const with_jpeg
        = update_channel(root.path(), id, ChannelUpdate { .image = ImageData { "image/jpeg", "jpg" } });
    EXPECT_EQ(with_jpeg->image, "channel_image.jpg");
    EXPECT_FALSE(std::filesystem::exists(root / "ch" / "channel_image.png"));
}

// A directory already sits at the new picture's name, so writing it fails. The update must report
// Internal, and the old JPEG file and the stored image name must stay as they were.
TEST_F(Channels, AFailedPictureWriteKeepsTheStoredPicture)
{
    make_channel(
        "ch", Json { { "name", "Ch" }, { "image", "channel_image.jpg" }, { "createdAt", "c" }, { "updatedAt", "u" } });
    write_bytes(root / "ch" / "channel_image.jpg", "old");
    std::filesystem::create_directory(root / "ch" / "channel_image.png"); // the new name cannot be written
    // The file inside keeps the blocking directory non-empty.
    write_bytes(root / "ch" / "channel_image.png" / "inside", "x");
    auto const failed
        = update_channel(root.path(), folder_id("ch"), ChannelUpdate { .image = ImageData { "image/png", "new" } });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, AppError::Kind::Internal);
    EXPECT_EQ(read_bytes(root / "ch" / "channel_image.jpg"), "old");
    EXPECT_EQ(read_json(root / "ch" / "settings.json")["image"], "channel_image.jpg");
}

// replace_image_file takes a folder, a stem, the old file name and optional data. It returns the
// stored name: the stem plus an extension from the MIME type, with ".img" for a type it does not
// map, such as image/bmp. An old name that does not exist is not an error. With nullopt it removes
// the old file and returns nullopt. An old name that is a directory is left in place, and an empty
// old name removes nothing.
TEST(ReplaceImageFile, RemovesOnlyFilesAndNamesTheStoredOne)
{
    ScratchDir dir { "pictures" };
    EXPECT_EQ(
        *replace_image_file(dir.path(), "thumbnail", "gone.png", ImageData { "image/png", "p" }), "thumbnail.png");
    EXPECT_EQ(*replace_image_file(dir.path(), "thumbnail", "x", ImageData { "image/bmp", "b" }), "thumbnail.img");
    EXPECT_EQ(*replace_image_file(dir.path(), "thumbnail", "thumbnail.img", std::nullopt), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "thumbnail.img"));
    std::filesystem::create_directory(dir / "folder");
    EXPECT_TRUE(replace_image_file(dir.path(), "thumbnail", "folder", std::nullopt));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_TRUE(replace_image_file(dir.path(), "thumbnail", "", std::nullopt));
    EXPECT_TRUE(std::filesystem::exists(dir.path()));
    // Any temporary file used while writing would start with a dot, and none may remain.
    for (auto const& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path(); // no temporary left
}

// The entry is rewritten to exactly order plus visible even when the value does not change, so
// other keys such as "extra" are dropped.
TEST_F(Channels, VisibilityIsAlwaysRewritten)
{
    make_channel("ch");
    write_root(Json::parse(R"({"channels":{"ch":{"order":4,"visible":true,"extra":1}}})"));
    ASSERT_TRUE(set_channel_visible(root.path(), folder_id("ch"), true));
    EXPECT_EQ(read_root()["channels"]["ch"], Json::parse(R"({"order":4,"visible":true})"));
    ASSERT_TRUE(set_channel_visible(root.path(), folder_id("ch"), false));
    EXPECT_FALSE(get_channel(root.path(), folder_id("ch"))->visible);
}

// A key holding null reads as nullopt. The update merges the given keys: existing keys change in
// place, new keys are appended, a null value is stored as null instead of deleting the key, and
// updatedAt keeps its old value.
TEST_F(Channels, SettingsKeysAreReadAndSetWithoutTouchingTheRest)
{
    make_channel("ch", Json { { "name", "Ch" }, { "days", nullptr }, { "updatedAt", "u" } });
    std::string const id = folder_id("ch");
    EXPECT_EQ(*read_channel_settings(root.path(), id, "days"), std::nullopt);
    EXPECT_EQ(*read_channel_settings(root.path(), id, "name"), Json("Ch"));
    ASSERT_TRUE(update_channel_settings_file(root.path(), id, { { "days", 7 }, { "elevenLabs", nullptr } }));
    EXPECT_EQ(read_json(root / "ch" / "settings.json"),
        Json::parse(R"({"name":"Ch","days":7,"updatedAt":"u","elevenLabs":null})"));
}

// Eight threads each write ten distinct keys. 80 keys plus "name" must give 81, so no
// read-modify-write may lose another writer's key.
TEST_F(Channels, ConcurrentWritersNeverLoseEachOthersKeys)
{
    make_channel("ch", Json { { "name", "Ch" } });
    std::string const id = folder_id("ch");
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(update_channel_settings_file(root.path(), id, { { "k" + std::to_string(t * 10 + i), i } }));
        });
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(read_json(root / "ch" / "settings.json").size(), 81u);
}

// Two folders exist before creation is tried. A name differing only in letter case, for Latin or
// Cyrillic letters, is refused as an existing channel. Double blanks, a trailing dot, slash,
// colon, a reserved device name even with an extension, and a 256-byte name are refused as
// invalid. Each error names the field "name" and carries the translated message.
TEST_F(Channels, CreationRefusesNamesThatWouldNotStayAsTyped)
{
    make_channel("news");
    make_channel("новини");
    struct Case {
        std::string name;
        std::string expected;
    };
    std::string emoji;
    for (int i = 0; i < 64; ++i)
        emoji += "\xF0\x9F\x98\x80"; // 64 characters, 256 bytes
    Case const cases[] = {
        { "two  blanks", "invalidFolderName" },
        { "dot.", "invalidFolderName" },
        { "a/b", "invalidFolderName" },
        { "a:b", "invalidFolderName" },
        { "Con.backup", "invalidFolderName" },
        { emoji, "invalidFolderName" },
        { "News", "channelExists" },
        { "НОВИНИ", "channelExists" },
    };
    for (auto const& c : cases) {
        auto const created = create_channel_folder(root.path(), c.name, std::nullopt);
        ASSERT_FALSE(created) << c.name;
        EXPECT_EQ(created.error().field, "name");
        EXPECT_EQ(created.error().message, translate(c.expected));
    }
    // Still exactly the two original folders, so a refused name creates nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path()), {}), 2);
}

// Creation is expected to take the next order after the listed channels, mark the channel visible,
// store the picture as channel_image plus extension, and set createdAt equal to updatedAt. The
// folder is named exactly as typed.
TEST_F(Channels, CreationWritesSettingsAndPictureAndTakesTheNextOrder)
{
    for (int i = 1; i <= 4; ++i)
        make_channel("c" + std::to_string(i));
    // Listing first stores orders 1 to 4 for the existing folders, so the new channel takes 5.
    ASSERT_EQ(listed().size(), 4u);
    auto const created = create_channel_folder(root.path(), "Мій канал", ImageData { "image/png", "png" });
    ASSERT_TRUE(created);
    EXPECT_EQ(created->order, 5);
    EXPECT_TRUE(created->visible);
    EXPECT_EQ(created->image, "channel_image.png");
    auto const stored = read_json(root / "Мій канал" / "settings.json");
    EXPECT_EQ(stored["name"], "Мій канал");
    EXPECT_EQ(stored["image"], "channel_image.png");
    EXPECT_EQ(stored["createdAt"], stored["updatedAt"]);
    EXPECT_EQ(read_bytes(root / "Мій канал" / "channel_image.png"), "png");

    auto const plain = create_channel_folder(root.path(), "Plain", std::nullopt);
    // Without picture data the stored image is null.
    EXPECT_EQ(read_json(root / "Plain" / "settings.json")["image"], nullptr);
}
