/*
 * Tests the temporary files used by writers. A temporary name is a dot, the target name, a dot,
 * exactly 16 lower-case hex digits and ".tmp". A write removes files of that form in its folder
 * once they are older than stale_temporary_age.
 */
#include "files/file_io.hpp"
#include "files/json_file.hpp"
#include "files/temporary_files.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

TEST(TemporaryFiles, OnlyTheWritersOwnNameFormCounts)
{
    ScratchDir dir;
    // Even a 250-character target yields a name of the accepted form.
    for (auto const& target : { dir / "settings.json", dir / std::string(250, 'a') }) {
        auto const name = temporary_path_for(target).filename().string();
        EXPECT_TRUE(is_temporary_name(name)) << name;
    }
    for (auto const* name : { ".settings.json.0123456789abcdef.tmp", ".a.ffffffffffffffff.tmp" })
        EXPECT_TRUE(is_temporary_name(name)) << name;
    for (auto const* name : {
             "settings.json",
             ".settings.json.tmp",
             "settings.json.0123456789abcdef.tmp", // not hidden
             ".settings.json.0123456789ABCDEF.tmp", // upper case
             ".settings.json.0123456789abcde.tmp", // 15 digits
             ".settings.json.0123456789abcdef0.tmp", // 17 digits
             ".settings.json-0123456789abcdef.tmp",
             ".settings.json.0123456789abcdef.tmp~",
             "..0123456789abcdef.tmp", // no target name
             ".notes.tmp",
         })
        EXPECT_FALSE(is_temporary_name(name)) << name;
}

// What an interrupted write leaves goes with the next write into the same folder; a
// temporary that a writer may still own, and anything a user could have made, stays.
TEST(TemporaryFiles, AWriteRemovesTheStaleTemporariesOfItsFolder)
{
    ScratchDir dir;
    // One hour back, which the test needs to be beyond stale_temporary_age; the fresh file is set
    // two minutes short of that age.
    auto const old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto const stale = dir / ".settings.json.00112233445566aa.tmp";
    auto const stale_other = dir / ".text.txt.00112233445566bb.tmp";
    auto const fresh = dir / ".settings.json.00112233445566cc.tmp";
    auto const users = dir / "draft.tmp";
    auto const folder_of_that_form = dir / ".keep.00112233445566dd.tmp";
    auto const link_of_that_form = dir / ".link.00112233445566ee.tmp";
    for (auto const& file : { stale, stale_other, fresh, users, dir / "target" })
        write_bytes(file, "x");
    fs::create_directory(folder_of_that_form);
    fs::create_symlink(dir / "target", link_of_that_form);
    // The directory, draft.tmp and target are aged too, so they survive only because of their name
    // form or file type.
    for (auto const& path : { stale, stale_other, users, folder_of_that_form, dir / "target" })
        fs::last_write_time(path, old);
    fs::last_write_time(fresh, fs::file_time_type::clock::now() - stale_temporary_age + std::chrono::minutes(2));

    // Writing settings.json removes stale temporaries of every target in the folder, not only its
    // own.
    ASSERT_TRUE(write_json_file(dir / "settings.json", Json::object()));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(stale_other));
    for (auto const& kept : { fresh, users, folder_of_that_form, dir / "target" })
        EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(link_of_that_form));

    write_bytes(stale, "x");
    fs::last_write_time(stale, old);
    // create_file_exclusively also clears the folder; the test expects its result to test false.
    EXPECT_FALSE(create_file_exclusively(dir / "new.bin", "y"));
    EXPECT_FALSE(fs::exists(stale));
}
