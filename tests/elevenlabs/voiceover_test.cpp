/*
 * Tests voiceover creation end to end. The Voiceover fixture sets up a route-test state with three
 * configured keys, one id repeated, and points the service base URL at a local server that answers
 * with the free tier, one model, and two bytes of audio for each chunk. create_voiceover_file
 * takes voice settings in the channel's JSON shape plus a script and writes a numbered WAV into
 * the video folder. create_voiceover takes the script from a request body and the voice from the
 * channel's settings.json. The tests cover file naming, request content, defaults, and refusals
 * that happen before any service request or file write.
 */
#include "api/elevenlabs_key_routes.hpp"
#include "api/voiceover.hpp"
#include "elevenlabs/queries.hpp"
#include "http/request_body.hpp"
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "support/http_test_server.hpp"
#include "support/route_fixture.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

namespace {

// The service: a free tier and two bytes of audio for every chunk.
TestResponse fake_service(TestRequest const& request)
{
    if (request.path() == "/v1/user/subscription")
        return TestResponse::json(R"({"tier":"free"})");
    if (request.path() == "/v1/models")
        return TestResponse::json(R"([{"model_id":"m","can_do_text_to_speech":true}])");
    // Two bytes per chunk, so a one-chunk voiceover is 44 + 2 = 46 bytes.
    return TestResponse { .status = 200, .headers = { { "Content-Type", "audio/pcm" } }, .body = "\x01\x02" };
}

struct Voiceover : RouteTest {
    HttpTestServer service { fake_service };
    std::filesystem::path video_dir = scratch / "video";

    Voiceover() : RouteTest("voiceover")
    {
        Config config;
        // The id k1 appears twice; the tests expect the first entry, with key sk_one, to win.
        config.eleven_labs_keys
            = { { "k1", "Main", "sk_one" }, { "k2", "Same id", "sk_two" }, { "k1", "Dup", "sk_dup" } };
        use_config(config);
        // Every voiceover and key query in these tests goes to the local server through this URL.
        state.endpoints.elevenlabs_base = service.base_url();
        std::filesystem::create_directories(video_dir);
    }

    // Defaults in the channel settings shape; update overwrites only the keys named in changes, so
    // a test can vary one field.
    static Json voice(Json changes = Json::object())
    {
        Json settings = { { "keyId", "k1" }, { "voiceId", "v1" }, { "voiceName", "Ann" }, { "modelId", "m1" },
            { "modelName", "M" }, { "stability", 0.25 }, { "similarity", 1 } };
        settings.update(changes);
        return settings;
    }
};

}

TEST_F(Voiceover, EachVoiceoverIsStoredUnderAFreeName)
{
    auto first = create_voiceover_file(state, video_dir, voice(), "Hello there.");
    auto second = create_voiceover_file(state, video_dir, voice(), "Hello again.");
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(first->filename(), "Озвучка ElevenLabs.wav");
    // An existing file is never overwritten; the second voiceover gets the " (2)" suffix.
    EXPECT_EQ(second->filename(), "Озвучка ElevenLabs (2).wav");
    auto bytes = morvane::testing::read_bytes(*second);
    EXPECT_EQ(bytes.size(), 46u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(44), "\x01\x02");

    auto speech = service.requests().back();
    EXPECT_EQ(speech.target, "/v1/text-to-speech/v1?output_format=pcm_24000");
    EXPECT_EQ(speech.header("xi-api-key"), "sk_one"); // the first key of a repeated id
    // Only the voice id goes into the path and only the model id and the two numeric settings go
    // into the body; stability 0.25 passes through unchanged, and similarity 1 becomes
    // similarity_boost 1.0.
    EXPECT_EQ(speech.body,
        R"({"text":"Hello again.","model_id":"m1","voice_settings":{"stability":0.25,"similarity_boost":1.0}})");
}

TEST_F(Voiceover, SettingsThatAreNotNumbersTakeTheDefaults)
{
    ASSERT_TRUE(
        create_voiceover_file(state, video_dir, voice({ { "stability", "0.9" }, { "similarity", nullptr } }), "Hi."));
    EXPECT_NE(service.requests().back().body.find(R"("voice_settings":{"stability":0.5,"similarity_boost":0.75})"),
        std::string::npos);
}

TEST_F(Voiceover, IncompleteRequestsAreRefusedBeforeAnyServiceRequest)
{
    auto not_configured = AppError::bad_request(translate("elevenLabs.notConfigured"));
    struct Case {
        char const* name;
        Json settings;
        char const* script;
        AppError expected;
    };
    // Key ids are matched exactly: another case or a leading blank means not found, while a
    // missing or non-text field, or an empty model, means the voice is not configured.
    std::vector<Case> cases = {
        { "empty script", voice(), "", AppError::bad_request(translate("elevenLabs.noScript")) },
        { "no voice settings", nullptr, "Hi.", not_configured },
        { "empty model", voice({ { "modelId", "" } }), "Hi.", not_configured },
        { "voice that is not a text", voice({ { "voiceId", 5 } }), "Hi.", not_configured },
        { "missing key id",
            [] {
                auto v = voice();
                v.erase("keyId");
                return v;
            }(),
            "Hi.", not_configured },
        { "removed key", voice({ { "keyId", "gone" } }), "Hi.",
            AppError::not_found(translate("elevenLabs.keyNotFound")) },
        { "key id differs in case", voice({ { "keyId", "K1" } }), "Hi.",
            AppError::not_found(translate("elevenLabs.keyNotFound")) },
        { "key id with blanks", voice({ { "keyId", " k1" } }), "Hi.",
            AppError::not_found(translate("elevenLabs.keyNotFound")) },
    };
    for (auto const& test : cases) {
        auto stored = create_voiceover_file(state, video_dir, test.settings, test.script);
        ASSERT_FALSE(stored) << test.name;
        EXPECT_EQ(stored.error(), test.expected) << test.name;
    }
    // None of the refusals above reached the service or left a file behind.
    EXPECT_EQ(service.request_count(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(video_dir));
}

TEST_F(Voiceover, ServiceFailureStoresNothing)
{
    HttpTestServer refusing([](TestRequest const&) { return TestResponse { .status = 401 }; });
    state.endpoints.elevenlabs_base = refusing.base_url();
    auto stored = create_voiceover_file(state, video_dir, voice(), "Hi.");
    EXPECT_EQ(stored.error(), AppError::status(502, translate("elevenLabs.invalidKey")));
    EXPECT_TRUE(std::filesystem::is_empty(video_dir));
}

TEST_F(Voiceover, KeyQueriesFindTheKeyFirst)
{
    // An unknown key is refused before any request.
    auto unknown = answer_elevenlabs_query(state, "nope", elevenlabs_models);
    EXPECT_EQ(unknown.error(), AppError::not_found(translate("elevenLabs.keyNotFound")));
    EXPECT_EQ(service.request_count(), 0u);

    // k2 is sent with its own key sk_two. The model list is reshaped: model_id becomes id, missing
    // fields become null, and languages becomes an empty list.
    auto models = answer_elevenlabs_query(state, "k2", elevenlabs_models);
    ASSERT_TRUE(models);
    EXPECT_EQ(models->status, 200);
    EXPECT_EQ(models->header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(models->body,
        R"([{"id":"m","name":null,"description":null,"languages":[],"maxCharacters":null,"costFactor":null}])");
    EXPECT_EQ(service.requests().back().header("xi-api-key"), "sk_two");
}

TEST_F(Voiceover, RequestTakesTheScriptFromTheBodyAndTheVoiceFromTheChannel)
{
    auto root = scratch / "channels";
    std::filesystem::create_directories(root / "Channel");
    morvane::testing::write_bytes(
        root / "Channel/settings.json", to_compact_json(Json { { "name", "Channel" }, { "elevenLabs", voice() } }));
    std::filesystem::create_directories(root / "Bare");
    morvane::testing::write_bytes(root / "Bare/settings.json", R"({"name":"Bare","elevenLabs":null})");
    auto channel = folder_id("Channel");

    // The body's voiceId is ignored and the channel's voice v1 is used. The script is trimmed and
    // CRLF becomes LF, so " Line one.\r\nLine two. " is sent as "Line one.\nLine two.".
    auto body = to_compact_json(Json { { "script", " Line one.\r\nLine two. " }, { "voiceId", "other" } });
    auto stored = create_voiceover(state, body, root, channel, video_dir);
    ASSERT_TRUE(stored) << stored.error().message;
    EXPECT_EQ(service.requests().back().target, "/v1/text-to-speech/v1?output_format=pcm_24000");
    EXPECT_NE(service.requests().back().body.find(R"("text":"Line one.\nLine two.")"), std::string::npos);

    auto requests_before = service.request_count();
    struct Case {
        char const* name;
        std::string body;
        std::string channel;
        AppError expected;
    };
    // A body that is not an object gets the generic bad request, a blank or non-text script gets
    // noScript, and a channel whose elevenLabs is null gets notConfigured.
    std::vector<Case> cases = {
        { "not an object", "[1]", channel, bad_request_error() },
        { "blank script", R"({"script":" \r\n\t"})", folder_id("Bare"),
            AppError::bad_request(translate("elevenLabs.noScript")) },
        { "script that is not a text", R"({"script":5})", channel,
            AppError::bad_request(translate("elevenLabs.noScript")) },
        { "voice not set up", R"({"script":"Hi."})", folder_id("Bare"),
            AppError::bad_request(translate("elevenLabs.notConfigured")) },
    };
    for (auto const& test : cases) {
        auto refused = create_voiceover(state, test.body, root, test.channel, video_dir);
        ASSERT_FALSE(refused) << test.name;
        EXPECT_EQ(refused.error(), test.expected) << test.name;
    }

    // A 50001-character script is refused with 400 on the script field, and, like the cases above,
    // sends no request to the service.
    auto too_long = create_voiceover(
        state, to_compact_json(Json { { "script", std::string(50001, 'a') } }), root, channel, video_dir);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().code, 400);
    EXPECT_EQ(too_long.error().field, "script");
    EXPECT_EQ(service.request_count(), requests_before);
}
