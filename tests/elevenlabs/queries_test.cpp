/*
 * Checks how the three key queries reshape the service's JSON. elevenlabs_account and
 * account_record copy five fields under new names, whatever their types. elevenlabs_models keeps
 * only entries whose can_do_text_to_speech is the boolean true. voice_record maps each voice and
 * its labels. elevenlabs_voices asks for pages of 100 and follows form-encoded page tokens for at
 * most ten pages. A failing page fails the whole query.
 */
#include "elevenlabs/queries.hpp"
#include "i18n/translate.hpp"
#include "support/http_test_server.hpp"

#include <atomic>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;

TEST(ElevenLabsAccount, CopiesTheSubscriptionFieldsAsTheyCome)
{
    HttpTestServer server([](TestRequest const& request) {
        EXPECT_EQ(request.target, "/v1/user/subscription");
        // The number 7 for tier and the null limit are copied unchanged, and the unknown "extra"
        // field is dropped.
        return TestResponse::json(
            R"({"character_limit":null,"tier":7,"status":"active","character_count":120,"next_character_count_reset_unix":1760000000,"extra":1})");
    });
    auto account = elevenlabs_account(ElevenLabsClient(server.base_url()), "k");
    ASSERT_TRUE(account);
    EXPECT_EQ(to_compact_json(*account),
        R"({"tier":7,"status":"active","characterCount":120,"characterLimit":null,"nextResetUnix":1760000000})");

    // An input that is not an object still gives the full record, with every field null.
    EXPECT_EQ(to_compact_json(account_record(Json::array())),
        R"({"tier":null,"status":null,"characterCount":null,"characterLimit":null,"nextResetUnix":null})");
}

TEST(ElevenLabsModels, KeepsOnlyModelsThatCanSpeakText)
{
    HttpTestServer server([](TestRequest const& request) {
        EXPECT_EQ(request.target, "/v1/models");
        // m2 (false), m3 (the text "true"), m4 (no flag) and the bare string are dropped. In
        // languages, only objects whose name is a string contribute. m5's languages object becomes
        // an empty list.
        return TestResponse::json(R"([
            {"model_id":"m1","name":"One","can_do_text_to_speech":true,"description":"d",
             "languages":[{"name":"English"},{"code":"uk"},{"name":5},"x",{"name":"Ukrainian"}],
             "max_characters_request_subscribed_user":10000,"token_cost_factor":1.5},
            {"model_id":"m2","can_do_text_to_speech":false},
            {"model_id":"m3","can_do_text_to_speech":"true"},
            {"model_id":"m4"},
            "not an object",
            {"model_id":"m5","can_do_text_to_speech":true,"languages":{}}
        ])");
    });
    auto models = elevenlabs_models(ElevenLabsClient(server.base_url()), "k");
    ASSERT_TRUE(models);
    // model_id becomes id, max_characters_request_subscribed_user becomes maxCharacters and
    // token_cost_factor becomes costFactor; absent fields are null.
    EXPECT_EQ(to_compact_json(*models),
        R"([{"id":"m1","name":"One","description":"d","languages":["English","Ukrainian"],"maxCharacters":10000,"costFactor":1.5},)"
        R"({"id":"m5","name":null,"description":null,"languages":[],"maxCharacters":null,"costFactor":null}])");
}

TEST(ElevenLabsModels, AnswerThatIsNotAnArrayGivesNoModels)
{
    // An object in place of the array gives an empty list, not an error.
    HttpTestServer server([](TestRequest const&) { return TestResponse::json(R"({"models":[]})"); });
    auto models = elevenlabs_models(ElevenLabsClient(server.base_url()), "k");
    ASSERT_TRUE(models);
    EXPECT_EQ(*models, Json::array());
}

TEST(ElevenLabsVoices, MapsEachVoiceWithItsLabels)
{
    // A string labels.descriptive gives the description, as for v1. Otherwise the top-level
    // description is used, so v2's numeric label falls back to "own". With neither, as in v3, it
    // is null. The bare 7 maps to all nulls.
    auto voices = *parse_json(R"([
        {"voice_id":"v1","name":"Ann","category":"premade","description":"own","preview_url":"https://p/1.mp3",
         "labels":{"gender":"female","age":"young","accent":"british","descriptive":"calm"}},
        {"voice_id":"v2","description":"own","labels":{"descriptive":5}},
        {"voice_id":"v3","labels":{"descriptive":null}},
        7
    ])");
    std::vector<std::string> records;
    for (auto const& voice : voices)
        records.push_back(to_compact_json(voice_record(voice)));
    EXPECT_EQ(records[0],
        R"({"id":"v1","name":"Ann","category":"premade","gender":"female","age":"young","accent":"british","description":"calm","previewUrl":"https://p/1.mp3"})");
    EXPECT_EQ(records[1],
        R"({"id":"v2","name":null,"category":null,"gender":null,"age":null,"accent":null,"description":"own","previewUrl":null})");
    EXPECT_EQ(records[2],
        R"({"id":"v3","name":null,"category":null,"gender":null,"age":null,"accent":null,"description":null,"previewUrl":null})");
    EXPECT_EQ(records[3],
        R"({"id":null,"name":null,"category":null,"gender":null,"age":null,"accent":null,"description":null,"previewUrl":null})");
}

TEST(ElevenLabsVoices, FollowsPageTokensEncoded)
{
    HttpTestServer server([](TestRequest const& request) {
        // The first request carries only page_size=100. The token "t 1/x" must come back
        // form-encoded, with the space as + and the slash as %2F.
        if (request.query() == "page_size=100")
            return TestResponse::json(
                R"({"voices":[{"voice_id":"a"},{"voice_id":"b"}],"has_more":true,"next_page_token":"t 1/x"})");
        if (request.query() == "page_size=100&next_page_token=t+1%2Fx")
            return TestResponse::json(R"({"voices":[{"voice_id":"a"}],"has_more":false,"next_page_token":"t2"})");
        return TestResponse::json("{}", 404);
    });
    auto voices = elevenlabs_voices(ElevenLabsClient(server.base_url()), "k");
    ASSERT_TRUE(voices) << voices.error().message;
    ASSERT_EQ(voices->size(), 3u); // the same voice on two pages is listed twice
    EXPECT_EQ((*voices)[2]["id"], "a");
    EXPECT_EQ(server.request_count(), 2u);
    for (auto const& request : server.requests())
        EXPECT_EQ(request.path(), "/v2/voices");
}

TEST(ElevenLabsVoices, PagingStopsWhenThePageSaysSo)
{
    struct Case {
        char const* name;
        char const* page;
    };
    // Paging continues only when has_more is the boolean true and next_page_token is a non-empty
    // string. A page that is not JSON also ends it, and each case still succeeds after one
    // request.
    std::vector<Case> cases = {
        { "has_more without a token", R"({"voices":[{}],"has_more":true})" },
        { "has_more with a token that is not a text", R"({"voices":[{}],"has_more":true,"next_page_token":5})" },
        { "a token with has_more missing", R"({"voices":[{}],"next_page_token":"t"})" },
        { "a token with has_more false", R"({"voices":[{}],"has_more":false,"next_page_token":"t"})" },
        { "has_more that is not a boolean", R"({"voices":[{}],"has_more":"true","next_page_token":"t"})" },
        { "an empty token would start over", R"({"voices":[{}],"has_more":true,"next_page_token":""})" },
        { "not JSON", "<html>" },
    };
    for (auto const& test : cases) {
        HttpTestServer server([&](TestRequest const&) { return TestResponse { .status = 200, .body = test.page }; });
        auto voices = elevenlabs_voices(ElevenLabsClient(server.base_url()), "k");
        ASSERT_TRUE(voices) << test.name;
        EXPECT_EQ(server.request_count(), 1u) << test.name;
    }
}

TEST(ElevenLabsVoices, AsksForAtMostTenPages)
{
    // The counter is atomic because the handler and the test body touch it from different threads.
    std::atomic<int> page = 0;
    HttpTestServer server([&](TestRequest const&) {
        Json voices = Json::array();
        for (int i = 0; i < 100; ++i)
            voices.push_back({ { "voice_id", std::to_string(page) + "-" + std::to_string(i) } });
        ++page;
        return TestResponse::json(to_compact_json(
            { { "voices", voices }, { "has_more", true }, { "next_page_token", "p" + std::to_string(page) } }));
    });
    auto voices = elevenlabs_voices(ElevenLabsClient(server.base_url()), "k");
    ASSERT_TRUE(voices);
    EXPECT_EQ(voices->size(), 1000u);
    // Every page still says has_more, yet the query stops at ten requests: 10 × 100 = 1000 voices.
    EXPECT_EQ(server.request_count(), 10u);
    EXPECT_EQ(voices->back()["id"], "9-99");
}

TEST(ElevenLabsVoices, FailingPageDropsTheEarlierOnes)
{
    HttpTestServer server([](TestRequest const& request) {
        if (request.query() == "page_size=100")
            return TestResponse::json(R"({"voices":[{"voice_id":"a"}],"has_more":true,"next_page_token":"t"})");
        // Any later page fails with 429 and quota_exceeded. The voice already read from page one
        // is discarded and only the quotaExceeded error comes back.
        return TestResponse::json(R"({"detail":{"status":"quota_exceeded","message":""}})", 429);
    });
    auto voices = elevenlabs_voices(ElevenLabsClient(server.base_url()), "k");
    ASSERT_FALSE(voices);
    EXPECT_EQ(voices.error(), AppError::status(502, translate("elevenLabs.quotaExceeded")));
}
