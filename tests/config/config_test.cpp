/*
 * Pins down the config file format and the store that loads and saves it. parse_config_text and
 * config_to_json are checked on their own against accepted and refused texts. The store tests go
 * through load_config, current_config and save_config on files in a scratch folder, covering
 * missing, damaged and clear-key files, protected key values and file modes. They also cover a
 * vanished or blocked folder and saves from several threads. A store is bound to a config path and
 * a secret key path, and the key path decides whether protected values read back.
 */
#include "config/config.hpp"
#include "config/config_format.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

// Touches every field, with a non-ASCII folder, an empty key name and a quote inside a key, so a
// round trip shows these survive escaping and protection.
Config sample_config()
{
    Config config;
    config.base_folder = "/home/u/Канали";
    config.whisper_model = "large-v3";
    config.whisper_language = "uk";
    config.language = "uk";
    config.eleven_labs_keys = { { "k1", "Main", "sk_first" }, { "k2", "", "sk_second\"quoted" } };
    config.eula_accepted = "2026-10-20.2";
    return config;
}

// Permission bits only; 0 when stat fails, so a missing file fails any mode check.
unsigned mode_of(fs::path const& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

}

TEST(ConfigFormat, AcceptedAndRefusedForms)
{
    Config two_strings;
    two_strings.base_folder = "D:/ch";
    two_strings.whisper_model = "small";
    Config key_only;
    key_only.eleven_labs_keys = { { "", "", "sk" } };
    Config array_record;
    array_record.eleven_labs_keys = { { "a", "b", "" } };
    Config full;
    full.base_folder = "x";
    full.eula_accepted = "v";

    struct Case {
        std::string_view text;
        std::optional<Config> want;
    };
    // Byte order marks and surrounding whitespace are skipped, but text with nothing else is
    // refused. A known key holding the wrong type or null refuses the file, while unknown keys,
    // even one differing only in case, are ignored. A repeated key, a trailing comma, trailing
    // text or a comment refuses it. The array form gives fields by position and refuses
    // non-strings. Key records are objects, whose unknown fields are ignored and missing ones left
    // empty, or arrays of at most three strings. An incomplete UTF-8 sequence is refused.
    Case const cases[] = {
        { "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF {\"baseFolder\":\"x\",\"eulaAccepted\":\"v\"}\r\n", full },
        { "\xEF\xBB\xBF\xEF\xBB\xBF \r\n\t", std::nullopt },
        { "", std::nullopt },
        { R"({"eulaAccepted":true,"baseFolder":"x"})", std::nullopt },
        { R"({"baseFolder":null})", std::nullopt },
        { R"({"language":5})", std::nullopt },
        { R"({"baseFolder":"x","extra":{"deep":[null]},"BaseFolder":1,"eulaAccepted":"v"})", full },
        { R"({"baseFolder":"x","baseFolder":"y"})", std::nullopt },
        { R"({"baseFolder":"x",})", std::nullopt },
        { R"({"baseFolder":"x"} {})", std::nullopt },
        { R"({"baseFolder":"x"}x)", std::nullopt },
        { R"(["D:/ch","small"])", two_strings },
        { R"(["","","","",[],"",""])", std::nullopt },
        { R"(["","","","",{}])", std::nullopt },
        { R"([])", Config {} },
        { R"({"elevenLabsKeys":[{"key":"sk","other":1}]})", key_only },
        { R"({"elevenLabsKeys":[["a","b"]]})", array_record },
        { R"({"elevenLabsKeys":[["a","b","c","d"]]})", std::nullopt },
        { R"({"elevenLabsKeys":[{"key":"sk","key":"sk"}]})", std::nullopt },
        { R"({"elevenLabsKeys":[{"id":1}]})", std::nullopt },
        { R"({"elevenLabsKeys":[["a",null]]})", std::nullopt },
        { R"({"elevenLabsKeys":["sk"]})", std::nullopt },
        { R"({"elevenLabsKeys":null})", std::nullopt },
        { R"({"elevenLabsKeys":{}})", std::nullopt },
        { R"("just text")", std::nullopt },
        { "42", std::nullopt },
        { "{\"baseFolder\":\"\xC3\"}", std::nullopt },
        { "{\"baseFolder\":\"x\"} // note", std::nullopt },
    };
    for (auto const& c : cases) {
        auto got = parse_config_text(c.text);
        EXPECT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got && c.want) {
            EXPECT_EQ(*got, *c.want) << c.text;
        }
    }
    // The reader checks nothing else.
    auto odd = parse_config_text(R"({"language":"fr","elevenLabsKeys":[{"id":"a"},{"id":"a"}]})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->language, "fr");
    EXPECT_EQ(odd->eleven_labs_keys.size(), 2u);
}

TEST(ConfigFormat, WritesSixKeysInOrder)
{
    // Defaults still write all six keys, as empty strings and an empty list.
    EXPECT_EQ(to_compact_json(config_to_json(Config {})),
        R"({"baseFolder":"","whisperModel":"","whisperLanguage":"","language":"","elevenLabsKeys":[],"eulaAccepted":""})");
    Config config;
    config.eleven_labs_keys = { { "i", "n", "k" } };
    EXPECT_EQ(to_compact_json(config_to_json(config)["elevenLabsKeys"]), R"([{"id":"i","name":"n","key":"k"}])");
}

TEST(ConfigStore, MissingFileGivesDefaultsAndWritesNothing)
{
    ScratchDir dir;
    auto store = load_config(dir / "config" / "config.json", dir / "data" / "secret.key");
    EXPECT_EQ(current_config(*store), Config {});
    // Loading alone creates no folder and no key file.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ConfigStore, SaveProtectsKeysAndReadsBack)
{
    ScratchDir dir;
    auto const config_path = dir / "config" / "config.json";
    auto const key_path = dir / "data" / "secret.key";
    auto store = load_config(config_path, key_path);
    // Saving creates the missing config and data folders.
    ASSERT_TRUE(save_config(*store, sample_config()).has_value());
    EXPECT_EQ(current_config(*store), sample_config());

    auto const text = read_bytes(config_path);
    // The file is written with two-space indentation and baseFolder first.
    EXPECT_TRUE(text.starts_with("{\n  \"baseFolder\": \"/home/u/Канали\",\n  \"whisperModel\""));
    EXPECT_EQ(text.find("sk_first"), std::string::npos);
    EXPECT_EQ(text.find("sk_second"), std::string::npos);
    auto const written = parse_config_text(text).value();
    // Key values are written only in protected form, with the enc:v1: prefix.
    EXPECT_TRUE(written.eleven_labs_keys[0].key.starts_with("enc:v1:"));
    EXPECT_EQ(written.eleven_labs_keys[1].name, "");
    EXPECT_EQ(mode_of(config_path), 0600u);
    EXPECT_EQ(mode_of(config_path.parent_path()), 0700u);
    EXPECT_EQ(mode_of(key_path), 0600u);

    EXPECT_EQ(current_config(*load_config(config_path, key_path)), sample_config());

    // Another account's key cannot open the values: those keys read empty, the rest stands.
    auto foreign = current_config(*load_config(config_path, dir / "other.key"));
    EXPECT_EQ(foreign.base_folder, "/home/u/Канали");
    ASSERT_EQ(foreign.eleven_labs_keys.size(), 2u);
    EXPECT_EQ(foreign.eleven_labs_keys[0].id, "k1");
    EXPECT_EQ(foreign.eleven_labs_keys[0].key, "");
}

TEST(ConfigStore, ClearKeysAreTakenAndProtectedAtTheNextSave)
{
    ScratchDir dir;
    auto const config_path = dir / "config.json";
    // A key in clear text is read as it stands.
    write_bytes(config_path, R"({"elevenLabsKeys":[{"id":"a","name":"A","key":"sk_clear"}],"unknown":1})");
    auto store = load_config(config_path, dir / "secret.key");
    auto config = current_config(*store);
    ASSERT_EQ(config.eleven_labs_keys.size(), 1u);
    EXPECT_EQ(config.eleven_labs_keys[0].key, "sk_clear");

    ASSERT_TRUE(save_config(*store, config).has_value());
    auto const text = read_bytes(config_path);
    EXPECT_EQ(text.find("sk_clear"), std::string::npos);
    // Saving rewrites the file from the Config, so the unknown field is gone as well as the clear
    // key.
    EXPECT_EQ(text.find("unknown"), std::string::npos);
    EXPECT_EQ(current_config(*load_config(config_path, dir / "secret.key")), config);
}

TEST(ConfigStore, DamagedFileGivesDefaultsAndIsKeptAsideAtTheFirstSave)
{
    ScratchDir dir;
    auto const config_path = dir / "config.json";
    // A boolean eulaAccepted refuses the file, so the store starts from defaults.
    std::string const damaged = R"({"baseFolder":"/keep/me","eulaAccepted":true})";
    write_bytes(config_path, damaged);
    auto store = load_config(config_path, dir / "secret.key");
    EXPECT_EQ(current_config(*store), Config {});
    EXPECT_EQ(read_bytes(config_path), damaged) << "reading never changes the file";

    ASSERT_TRUE(save_config(*store, sample_config()).has_value());
    // The first save copies the refused text to damaged_config_path before writing the new file.
    EXPECT_EQ(read_bytes(damaged_config_path(config_path)), damaged);
    EXPECT_EQ(current_config(*load_config(config_path, dir / "secret.key")), sample_config());

    // Only the first save moves a file aside.
    ASSERT_TRUE(save_config(*store, Config {}).has_value());
    EXPECT_EQ(read_bytes(damaged_config_path(config_path)), damaged);
}

TEST(ConfigStore, SaveRecreatesTheFolderAndFailsCleanly)
{
    ScratchDir dir;
    auto const config_path = dir / "cfg" / "config.json";
    auto store = load_config(config_path, dir / "secret.key");
    ASSERT_TRUE(save_config(*store, sample_config()).has_value());
    // The folder vanishes after a save, and the next save must create it again.
    fs::remove_all(dir / "cfg");
    ASSERT_TRUE(save_config(*store, Config {}).has_value());
    EXPECT_TRUE(fs::exists(config_path));

    // A file where the folder should be: the save fails and the copy in memory stays.
    write_bytes(dir / "blocked", "");
    // A regular file named blocked sits where the config folder would be created.
    auto blocked = load_config(dir / "blocked" / "config.json", dir / "secret.key");
    auto failed = save_config(*blocked, sample_config());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, AppError::Kind::Internal);
    // The failed save leaves the store's copy at what it loaded.
    EXPECT_EQ(current_config(*blocked), Config {});
}

TEST(ConfigStore, ConcurrentSavesLeaveFileAndMemoryAlike)
{
    ScratchDir dir;
    auto const config_path = dir / "config.json";
    auto store = load_config(config_path, dir / "secret.key");
    // Four threads each save five configs with a distinct baseFolder through the one store.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                auto config = sample_config();
                config.base_folder = std::to_string(t) + "/" + std::to_string(i);
                EXPECT_TRUE(save_config(*store, config).has_value());
                EXPECT_FALSE(current_config(*store).base_folder.empty());
            }
        });
    // Clearing the jthreads joins them all before the check.
    threads.clear();
    // Whichever save came last, the file on disk and the store's copy must match.
    EXPECT_EQ(current_config(*load_config(config_path, dir / "secret.key")), current_config(*store));
}
