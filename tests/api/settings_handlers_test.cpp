/*
 * Calls the settings, agreement, language and legal-text routes directly through route_request on
 * a fresh app state. Each test then checks the answers, the in-memory config and whether the
 * config file exists on disk. Every test starts and ends with English as the message language,
 * because the routes change that process-wide state. Refused updates must leave no config file,
 * while accepted ones trim and normalise values and answer with the same view a fresh GET returns.
 */
#include "api/legal_texts.hpp"
#include "api/router.hpp"
#include "i18n/translate.hpp"
#include "support/route_fixture.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <thread>

using namespace morvane;
using namespace morvane::testing;

namespace {

class SettingsRoutes : public ::testing::Test {
protected:
    // Each test gets its own scratch folder, and the state's config lives inside it.
    ScratchDir dir;
    std::shared_ptr<AppState> state = morvane::testing::make_app_state(dir.path());

    // Resetting in both places keeps one test's language switch from leaking into the next.
    void SetUp() override { set_current_language(Language::En); }
    void TearDown() override { set_current_language(Language::En); }

    HttpResponse call(std::string method, std::string uri, std::string body = {})
    {
        // The request carries no headers.
        return route_request(*state, HttpRequest { std::move(method), std::move(uri), {}, std::move(body) });
    }
    Json view()
    {
        auto response = call("GET", "/settings");
        EXPECT_EQ(response.status, 200);
        // Fails the test on a status other than 200 but still parses the body.
        return *parse_json(response.body);
    }
    Json put_settings(Json const& body, uint16_t expected_status = 200)
    {
        auto response = call("PUT", "/settings", to_compact_json(body));
        EXPECT_EQ(response.status, expected_status) << response.body;
        // Parsed even on an unexpected status, so refusal bodies can be checked.
        return *parse_json(response.body);
    }
    bool config_file_exists() const { return std::filesystem::exists(state->config->path()); }
};

// 8-4-4-4-12 lower-case hexadecimal digits, version 4, RFC 4122 variant.
bool is_uuid_v4(Json const& value)
{
    if (!value.is_string())
        return false;
    auto const& text = value.get_ref<std::string const&>();
    // Position 14 holds the version digit, and position 19 the variant digit, which must be one of
    // 8, 9, a or b.
    if (text.size() != 36 || text[14] != '4' || std::string_view("89ab").find(text[19]) == std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Hyphens sit exactly at 8, 13, 18 and 23; every other character must be a lower-case hex
        // digit.
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        bool hex = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f');
        if (hyphen ? text[i] != '-' : !hex)
            return false;
    }
    return true;
}

}

TEST_F(SettingsRoutes, ViewShowsDefaultsCurrentLanguageAndAgreementVersion)
{
    // The whole default view is compared as compact JSON text, so field order matters too.
    EXPECT_EQ(to_compact_json(view()),
        R"({"baseFolder":"","whisperModel":"large-v3","whisperLanguage":"","language":"en","elevenLabsKeys":[],"eulaAccepted":false,"eulaVersion":"2026-10-20.2"})");
    // The language field shows the current message language.
    set_current_language(Language::Uk);
    EXPECT_EQ(view()["language"], "uk");
}

TEST_F(SettingsRoutes, UpdateRefusesBadValuesAndSavesNothing)
{
    std::string const long_key(201, 'k');
    struct Case {
        std::string body;
        uint16_t status;
        std::string error_key;
        std::optional<std::string> field;
    };
    // Model names and language codes are matched exactly, so case, spaces and a region suffix are
    // refused. A key with a space, a non-ASCII letter or 201 characters is bad, and two keys that
    // are equal after trimming are duplicates.
    Case const cases[] = {
        { "[]", 400, "badRequest", std::nullopt },
        { "{} {}", 400, "badRequest", std::nullopt },
        { R"({"baseFolder":"/no/such/folder/anywhere"})", 400, "folderMissing", "baseFolder" },
        { R"({"whisperModel":"Large-v3"})", 400, "unknownModel", "whisperModel" },
        { R"({"whisperModel":"tiny"})", 400, "unknownModel", "whisperModel" },
        { R"({"whisperLanguage":"engl"})", 400, "badLanguage", "whisperLanguage" },
        { R"({"whisperLanguage":"En"})", 400, "badLanguage", "whisperLanguage" },
        { R"({"whisperLanguage":"e n"})", 400, "badLanguage", "whisperLanguage" },
        { R"({"whisperLanguage":"en-us"})", 400, "badLanguage", "whisperLanguage" },
        { R"({"elevenLabsKeys":null})", 400, "badRequest", "elevenLabsKeys" },
        { R"({"elevenLabsKeys":{}})", 400, "badRequest", "elevenLabsKeys" },
        { R"({"elevenLabsKeys":[{"key":"ab cd"}]})", 400, "elevenLabs.badKey", "elevenLabsKeys" },
        { R"({"elevenLabsKeys":[{"key":"ключ"}]})", 400, "elevenLabs.badKey", "elevenLabsKeys" },
        { R"({"elevenLabsKeys":[{"key":")" + long_key + R"("}]})", 400, "elevenLabs.badKey", "elevenLabsKeys" },
        { R"({"elevenLabsKeys":[{"key":"abc"},{"key":"  abc "}]})", 400, "elevenLabs.duplicateKey", "elevenLabsKeys" },
    };
    for (auto const& test : cases) {
        auto response = call("PUT", "/settings", test.body);
        EXPECT_EQ(response.status, test.status) << test.body;
        Json expected = { { "error", translate(test.error_key) } };
        if (test.field)
            expected["field"] = *test.field;
        EXPECT_EQ(response.body, to_compact_json(expected)) << test.body;
    }
    // None of the refused bodies wrote the config file.
    EXPECT_FALSE(config_file_exists());
}

TEST_F(SettingsRoutes, UpdateFollowsLinksToTheChannelsFolderAndStoresItAsTyped)
{
    // A link to a real folder, a link to a missing path, and a link to a file.
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    std::filesystem::create_directory_symlink(dir / "gone", dir / "dangling");
    morvane::testing::write_bytes(dir / "file", "x");
    std::filesystem::create_symlink(dir / "file", dir / "link to a file");
    Json const refusal = { { "error", translate("folderMissing") }, { "field", "baseFolder" } };
    // Only a link that resolves to a directory is accepted.
    for (auto const& name : { "dangling", "link to a file" }) {
        auto const folder = (dir / name).string();
        auto response = call("PUT", "/settings", to_compact_json(Json { { "baseFolder", folder } }));
        EXPECT_EQ(response.status, 400) << folder;
        EXPECT_EQ(response.body, to_compact_json(refusal)) << folder;
    }
    EXPECT_FALSE(config_file_exists());

    for (auto const& folder : { (dir / "link").string(), (dir / "link").string() + "/" }) {
        // The stored value is the text as typed, trimmed but keeping the link and any trailing
        // slash, not the resolved path.
        EXPECT_EQ(put_settings({ { "baseFolder", " " + folder } })["baseFolder"], folder);
        EXPECT_EQ(current_config(*state->config).base_folder, folder);
    }
}

TEST_F(SettingsRoutes, UpdateTrimsAndStoresTheCheckedValuesAndAnswersTheView)
{
    auto folder = (dir / "channels").string();
    std::filesystem::create_directory(folder);
    std::string const long_name(150, 'n');
    // Mixed input: ASCII and Unicode blanks around values, language and agreement fields this
    // route does not store, and a key list with a blank key, a non-object, a repeated id and odd
    // values.
    auto answer = put_settings({
        { "baseFolder", "  " + folder + "\t" },
        { "whisperModel", " small " },
        { "whisperLanguage", "\u00A0uk\u2003" },
        { "language", "uk" },
        { "eulaAccepted", "2026-10-20.2" },
        { "elevenLabsKeys",
            Json::array({
                { { "id", "x" }, { "name", "blank" }, { "key", "   " } },
                "not an object",
                { { "id", " same " }, { "name", " " }, { "key", " key-one " } },
                { { "id", "same" }, { "name", long_name }, { "key", "key-two" } },
                { { "id", 7 }, { "name", "Third" }, { "key", std::string(200, '~') } },
            }) },
    });
    EXPECT_EQ(answer, view());
    EXPECT_EQ(answer["baseFolder"], folder);
    EXPECT_EQ(answer["whisperModel"], "small");
    EXPECT_EQ(answer["whisperLanguage"], "uk");
    // This route leaves the message language as it was, so the view still shows English.
    EXPECT_EQ(answer["language"], "en");
    EXPECT_EQ(answer["eulaAccepted"], false);

    auto const& keys = answer["elevenLabsKeys"];
    // The blank key and the non-object entry are dropped, leaving three.
    ASSERT_EQ(keys.size(), 3u);
    // A blank name gets the default Key 1, and the trimmed id is kept.
    EXPECT_EQ(keys[0], Json({ { "id", "same" }, { "name", "Key 1" }, { "key", "key-one" } }));
    // The second key repeats the id same, so it gets a fresh UUID, and its 150-character name is
    // cut to 100.
    EXPECT_TRUE(is_uuid_v4(keys[1]["id"])) << keys[1]["id"];
    EXPECT_EQ(keys[1]["name"], std::string(100, 'n'));
    // A non-string id also gets a fresh UUID, and a 200-character key is accepted where 201 was
    // refused.
    EXPECT_TRUE(is_uuid_v4(keys[2]["id"])) << keys[2]["id"];
    EXPECT_NE(keys[1]["id"], keys[2]["id"]);

    auto stored = current_config(*state->config);
    // Neither language nor agreement was stored by this update.
    EXPECT_EQ(stored.language, "");
    EXPECT_EQ(stored.eula_accepted, "");
    EXPECT_TRUE(config_file_exists());

    // An empty model reads as large-v3 but is stored empty; a left-out key list is empty.
    auto cleared = put_settings({ { "whisperModel", "" }, { "baseFolder", 12 } });
    EXPECT_EQ(cleared["whisperModel"], "large-v3");
    // A non-string base folder is stored as empty.
    EXPECT_EQ(cleared["baseFolder"], "");
    EXPECT_EQ(cleared["elevenLabsKeys"], Json::array());
    EXPECT_EQ(current_config(*state->config).whisper_model, "");
}

TEST_F(SettingsRoutes, DefaultKeyNamesFollowTheMessageLanguage)
{
    set_current_language(Language::Uk);
    // Keys without names get default names from the translation, numbered from 1 and different
    // from the English ones.
    auto answer = put_settings({ { "elevenLabsKeys", Json::array({ { { "key", "a" } }, { { "key", "b" } } }) } });
    EXPECT_EQ(answer["elevenLabsKeys"][0]["name"], translate_with_args("elevenLabs.defaultName", { { "n", 1 } }));
    EXPECT_EQ(answer["elevenLabsKeys"][1]["name"], translate_with_args("elevenLabs.defaultName", { { "n", 2 } }));
    EXPECT_NE(answer["elevenLabsKeys"][1]["name"], "Key 2");
}

TEST_F(SettingsRoutes, AgreementIsAcceptedOnlyForTheExactVersion)
{
    // A trailing space, another version, a missing or numeric version and a null body are all
    // refused with the same bare message.
    for (std::string body : { R"({"version":"2026-10-20.2 "})", R"({"version":"2026-10-20.1"})", R"({})",
             R"({"version":20261020})", "null" }) {
        auto response = call("PUT", "/settings/eula", body);
        EXPECT_EQ(response.status, 400) << body;
        EXPECT_EQ(response.body, R"({"error":"Invalid request."})");
    }
    EXPECT_FALSE(config_file_exists());

    auto accepted = call("PUT", "/settings/eula", R"({"version":"2026-10-20.2"})");
    EXPECT_EQ(accepted.status, 204);
    EXPECT_TRUE(accepted.body.empty());
    EXPECT_EQ(view()["eulaAccepted"], true);
    EXPECT_EQ(current_config(*state->config).eula_accepted, "2026-10-20.2");

    // Only the current version counts; settings updates never touch it.
    put_settings({ { "eulaAccepted", "old" } });
    EXPECT_EQ(view()["eulaAccepted"], true);
}

TEST_F(SettingsRoutes, LanguageSwitchesAtOnceAndIsWrittenOnlyWhenItChanges)
{
    // Upper case, a leading space, an unsupported code and a missing field are all refused with
    // the language field named.
    for (std::string body : { R"({"language":"UK"})", R"({"language":" uk"})", R"({"language":"de"})", R"({})" }) {
        auto response = call("PUT", "/settings/language", body);
        EXPECT_EQ(response.status, 400) << body;
        EXPECT_EQ(response.body, R"({"error":"Invalid language code.","field":"language"})");
    }
    EXPECT_EQ(current_language(), Language::En);

    EXPECT_EQ(call("PUT", "/settings/language", R"({"language":"uk"})").status, 204);
    EXPECT_EQ(current_language(), Language::Uk);
    EXPECT_EQ(current_config(*state->config).language, "uk");
    // Router error messages switch language at once.
    EXPECT_EQ(call("GET", "/no/route").body, to_compact_json({ { "error", translate("notFound.route") } }));
    EXPECT_NE(translate("notFound.route"), "Not found.");

    // Removing the file shows whether the next call writes: sending the same language again must
    // not recreate it.
    std::filesystem::remove(state->config->path());
    EXPECT_EQ(call("PUT", "/settings/language", R"({"language":"uk"})").status, 204);
    EXPECT_FALSE(config_file_exists()) << "the same language again writes nothing";

    EXPECT_EQ(call("PUT", "/settings/language", R"({"language":"en"})").status, 204);
    EXPECT_EQ(current_language(), Language::En);
    // A real change writes the file again.
    EXPECT_TRUE(config_file_exists());
}

TEST_F(SettingsRoutes, FailedSaveIsInternalAndKeepsTheSettings)
{
    // A plain file where the config folder should be makes every save fail.
    morvane::testing::write_bytes(dir / "blocker", "a file where a folder should be");
    state->config = load_config(dir / "blocker" / "config.json", dir / "secret.key");

    ::testing::internal::CaptureStderr();
    auto response = call("PUT", "/settings", R"({"whisperModel":"small"})");
    auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, R"({"error":"Internal application error."})");
    // The failure is logged to stderr with the expected prefix, while the answer stays the generic
    // English message.
    EXPECT_TRUE(printed.starts_with("Внутрішня помилка: ")) << printed;
    // The failed update leaves the in-memory config unchanged.
    EXPECT_EQ(current_config(*state->config).whisper_model, "");

    // The language is switched even though storing it failed.
    EXPECT_EQ(call("PUT", "/settings/language", R"({"language":"uk"})").status, 500);
    EXPECT_EQ(current_language(), Language::Uk);
}

TEST_F(SettingsRoutes, ConcurrentSavesKeepEachOthersChanges)
{
    // Twenty rounds, each on a fresh state, run three different saves at once; every round must
    // keep all three changes, so no save may write back another field from a stale copy.
    for (int round = 0; round < 20; ++round) {
        ScratchDir round_dir;
        state = morvane::testing::make_app_state(round_dir.path());
        std::jthread language([&] { call("PUT", "/settings/language", R"({"language":"uk"})"); });
        std::jthread agreement([&] { call("PUT", "/settings/eula", R"({"version":"2026-10-20.2"})"); });
        std::jthread settings([&] { call("PUT", "/settings", R"({"whisperModel":"medium"})"); });
        language.join();
        agreement.join();
        settings.join();
        auto stored = current_config(*state->config);
        EXPECT_EQ(stored.language, "uk");
        EXPECT_EQ(stored.eula_accepted, "2026-10-20.2");
        EXPECT_EQ(stored.whisper_model, "medium");
    }
}

TEST_F(SettingsRoutes, LegalDocumentsByNameAndLanguage)
{
    auto eula = call("GET", "/legal/eula");
    EXPECT_EQ(eula.status, 200);
    // The agreement answer pairs the text in the current language with the version.
    EXPECT_EQ(eula.body, to_compact_json({ { "text", eula_text(Language::En) }, { "version", "2026-10-20.2" } }));
    auto notices_en = call("GET", "/legal/notices").body;

    set_current_language(Language::Uk);
    EXPECT_EQ(parse_json(call("GET", "/legal/eula").body)->at("text"), eula_text(Language::Uk));
    // Notices are the same in both languages.
    EXPECT_EQ(call("GET", "/legal/notices").body, notices_en);

    set_current_language(Language::En);
    // Names are matched exactly: changed case, an empty name or an extension all give 404 with the
    // English message.
    for (auto uri : { "/legal/EULA", "/legal/Notices", "/legal/", "/legal/eula.txt" }) {
        auto response = call("GET", uri);
        EXPECT_EQ(response.status, 404) << uri;
        EXPECT_EQ(response.body, R"({"error":"Not found."})");
    }
}
