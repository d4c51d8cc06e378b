/*
 * Tests setup_app, which settles the data and settings folders from HOME, XDG_DATA_HOME,
 * XDG_CONFIG_HOME and MORVANE_CONFIG_DIR, reads the settings, applies a stored language, removes
 * leftovers of interrupted writes and returns the application state. It also tests
 * claim_data_folder, which takes the single-instance lock in the data folder. SetUp points the
 * environment at the test's own scratch directory and clears the override, so each result depends
 * only on what the test writes there.
 */
#include "config/config.hpp"
#include "i18n/translate.hpp"
#include "main/setup_app.hpp"
#include "support/scratch_dir.hpp"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace morvane;
using namespace morvane::testing;

namespace {

// Every test runs in its own process (one test per CTest run), so the environment and the
// message language are its own.
class SetupApp : public ::testing::Test {
protected:
    ScratchDir dir;

    // An overwrite flag of 1 replaces values inherited from the runner, and English is set so
    // language checks start from a known value.
    void SetUp() override
    {
        setenv("HOME", (dir / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "xdg-config").c_str(), 1);
        unsetenv("MORVANE_CONFIG_DIR");
        set_current_language(Language::En);
    }

    // Writes config.json directly, creating its folder first, to stand for settings saved by an
    // earlier run.
    void write_config(std::filesystem::path const& folder, std::string_view json)
    {
        std::filesystem::create_directories(folder);
        morvane::testing::write_bytes(folder / "config.json", json);
    }
};

}

TEST_F(SetupApp, SettlesTheXdgFoldersAndAnEmptyState)
{
    // Empty options leave the base address and service endpoints at their defaults.
    auto state = setup_app({});
    ASSERT_TRUE(state.has_value()) << state.error();
    auto const data = dir / "xdg-data" / "com.morvane.studio";
    auto const config = dir / "xdg-config" / "com.morvane.studio";
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_TRUE(std::filesystem::is_directory(config));
    EXPECT_EQ((*state)->config->path(), config / "config.json");
    EXPECT_EQ((*state)->data_dir, data);
    EXPECT_EQ((*state)->transcription->home, data / "whisper");
    // The whisper folder is only named, not created.
    EXPECT_FALSE(std::filesystem::exists(data / "whisper"));
    EXPECT_FALSE(std::filesystem::exists(config / "config.json")) << "nothing is written before the first save";
    EXPECT_EQ((*state)->base_url, "api://localhost");
    EXPECT_EQ(current_config(*(*state)->config), Config {});
    EXPECT_TRUE((*state)->uploads->uploads.empty());
    // The settings folder must be exactly owner read, write and execute, with nothing for group or
    // others.
    EXPECT_EQ(
        std::filesystem::status(config).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(SetupApp, ConfigDirectoryVariableMovesOnlyTheSettings)
{
    // None of the three levels exists, so setup must create the whole chain.
    auto const moved = dir / "not" / "yet" / "there";
    setenv("MORVANE_CONFIG_DIR", moved.c_str(), 1);
    // The endpoints are given in order: first the ElevenLabs base, then the uv base, as the checks
    // below show.
    auto state
        = setup_app({ .base_url = "http://api.test", .endpoints = { "http://127.0.0.1:1", "http://127.0.0.1:2" } });
    ASSERT_TRUE(state.has_value()) << state.error();
    EXPECT_TRUE(std::filesystem::is_directory(moved));
    EXPECT_EQ((*state)->config->path(), moved / "config.json");
    // The transcription home stays in the data folder, so the variable moves only the settings.
    EXPECT_EQ((*state)->transcription->home, dir / "xdg-data" / "com.morvane.studio" / "whisper");
    EXPECT_EQ((*state)->base_url, "http://api.test");
    EXPECT_EQ((*state)->endpoints.elevenlabs_base, "http://127.0.0.1:1");
    EXPECT_EQ((*state)->endpoints.uv_base, "http://127.0.0.1:2");

    // A variable that is set but empty is treated like an unset one.
    setenv("MORVANE_CONFIG_DIR", "", 1);
    auto unmoved = setup_app({});
    ASSERT_TRUE(unmoved.has_value());
    EXPECT_EQ((*unmoved)->config->path(), dir / "xdg-config" / "com.morvane.studio" / "config.json");
}

TEST_F(SetupApp, FailsWhenAFolderCannotBeCreated)
{
    // A regular file where the settings folder should be makes setup fail, and the error names
    // that path.
    morvane::testing::write_bytes(dir / "a-file", "x");
    setenv("MORVANE_CONFIG_DIR", (dir / "a-file").c_str(), 1);
    auto state = setup_app({});
    ASSERT_FALSE(state.has_value());
    EXPECT_NE(state.error().find((dir / "a-file").string()), std::string::npos) << state.error();

    unsetenv("MORVANE_CONFIG_DIR");
    // A data home below a regular file also fails.
    setenv("XDG_DATA_HOME", (dir / "a-file" / "below").c_str(), 1);
    EXPECT_FALSE(setup_app({}).has_value());
}

TEST_F(SetupApp, StoredLanguageSetsTheMessagesOnlyWhenExact)
{
    auto const config = dir / "xdg-config" / "com.morvane.studio";
    // Only the exact "uk" selects Ukrainian. A case difference, a leading space, another code or
    // an empty value all leave English.
    std::pair<std::string_view, Language> const cases[] = {
        { "uk", Language::Uk },
        { "UK", Language::En },
        { " uk", Language::En },
        { "de", Language::En },
        { "", Language::En },
    };
    for (auto const& [stored, expected] : cases) {
        // The language is reset before each case so an earlier Ukrainian result cannot carry over.
        set_current_language(Language::En);
        write_config(config, R"({"language":")" + std::string(stored) + R"("})");
        ASSERT_TRUE(setup_app({}).has_value());
        EXPECT_EQ(current_language(), expected) << stored;
    }
    // A stored "en" switches back from Ukrainian, so setup sets the language both ways.
    set_current_language(Language::Uk);
    write_config(config, R"({"language":"en"})");
    ASSERT_TRUE(setup_app({}).has_value());
    EXPECT_EQ(current_language(), Language::En);
}

TEST_F(SetupApp, RemovesWhatInterruptedWritesLeftWhereTheProgramWrites)
{
    auto const config = dir / "xdg-config" / "com.morvane.studio";
    auto const data = dir / "xdg-data" / "com.morvane.studio";
    auto const root = dir / "channels";
    auto const video = root / "Channel" / "1. Video";
    std::filesystem::create_directories(video);
    // The base folder is written with a space on each side, and the files below root are still
    // swept, so setup resolves the root despite the spaces.
    write_config(config, R"({"baseFolder":" )" + root.string() + R"( "})");
    std::filesystem::create_directories(data / "whisper");
    // Leftovers sit in the settings folder, the data folder, its whisper folder, the channels
    // root, a channel folder and a video folder, each backdated an hour.
    std::vector<std::filesystem::path> const left {
        config / ".config.json.0123456789abcdef.tmp",
        data / ".secret.key.0123456789abcdef.tmp",
        data / "whisper" / ".whisper_worker.py.0123456789abcdef.tmp",
        root / ".settings.json.0123456789abcdef.tmp",
        root / "Channel" / ".settings.json.0123456789abcdef.tmp",
        video / ".settings.json.0123456789abcdef.tmp",
        video / (".render-" + std::string(32, '0') + ".part"),
    };
    // notes.tmp lacks the leading dot and the 16-character suffix, so it is treated as a user's
    // file and must stay.
    auto const users = root / "Channel" / "notes.tmp";
    auto const old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (auto const& file : left) {
        morvane::testing::write_bytes(file, "partial");
        std::filesystem::last_write_time(file, old);
    }
    morvane::testing::write_bytes(users, "mine");
    std::filesystem::last_write_time(users, old);

    auto state = setup_app({});
    ASSERT_TRUE(state.has_value()) << state.error();
    (*state)->background_sweep.join(); // the video folders are swept beside the start-up
    for (auto const& file : left)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(users));
}

TEST_F(SetupApp, ClaimingTheDataFolderWritesOnlyItsLock)
{
    auto const data = dir / "xdg-data" / "com.morvane.studio";
    // The claim comes before any settings work, so no settings folder may appear.
    auto claim = claim_data_folder();
    ASSERT_TRUE(claim.has_value()) << claim.error();
    EXPECT_TRUE(std::holds_alternative<InstanceLock>(*claim));
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "instance.lock"));
    EXPECT_EQ(
        std::filesystem::status(data).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg-config")) << "the settings come after the claim";

    // A second claim in the same process finds the first one's lock and returns RunningInstance
    // rather than failing.
    auto const second = claim_data_folder();
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_TRUE(std::holds_alternative<RunningInstance>(*second)) << "the second start finds the first";
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg-config"));

    morvane::testing::write_bytes(dir / "file", "x");
    // A data home that is a regular file gives an error, not a RunningInstance.
    setenv("XDG_DATA_HOME", (dir / "file").c_str(), 1);
    EXPECT_FALSE(claim_data_folder().has_value());
}
