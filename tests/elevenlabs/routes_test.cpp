#include "elevenlabs/fake_key_service.hpp"
#include "i18n/translate.hpp"
#include "support/http_test_server.hpp"
#include "support/route_fixture.hpp"

#include <gtest/gtest.h>
#include <thread>

using namespace morvane;
using morvane::testing::fake_key_service;
using morvane::testing::HttpTestServer;
using morvane::testing::RouteTest;

namespace {

struct ElevenLabsRoutes : RouteTest {
    HttpTestServer service { fake_key_service };

    ElevenLabsRoutes() : RouteTest("elevenlabs-routes")
    {
        Config config;
        config.eleven_labs_keys = { { "live", "Live", "sk_live" }, { "old", "Revoked", "sk_old" } };
        use_config(config);
        state.endpoints.elevenlabs_base = service.base_url();
    }

    HttpResponse get(std::string uri) { return send("GET", std::move(uri)); }
};

Json error_body(std::string message)
{
    return Json { { "error", std::move(message) } };
}

}

TEST_F(ElevenLabsRoutes, KeyQueriesAnswerTheirRecords)
{
    struct Case {
        char const* uri;
        char const* body;
    };
    std::vector<Case> cases = {
        { "/elevenlabs/live/account",
            R"({"tier":"pro","status":"active","characterCount":5,"characterLimit":10,"nextResetUnix":null})" },
        { "/elevenlabs/live/models",
            R"([{"id":"m","name":"M","description":null,"languages":[],"maxCharacters":null,"costFactor":null}])" },
        { "/elevenlabs/live/voices",
            R"([{"id":"v","name":"Ann","category":null,"gender":null,"age":null,"accent":null,"description":null,"previewUrl":null}])" },
    };
    for (auto const& test : cases) {
        auto response = get(test.uri);
        EXPECT_EQ(response.status, 200) << test.uri;
        EXPECT_EQ(response.body, test.body) << test.uri;
        EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "*");
    }
}

TEST_F(ElevenLabsRoutes, FailuresAnswerAsErrorBodies)
{
    auto unknown = get("/elevenlabs/missing/models");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(*parse_json(unknown.body), error_body(translate("elevenLabs.keyNotFound")));
    EXPECT_EQ(service.request_count(), 0u);

    auto revoked = get("/elevenlabs/old/account");
    EXPECT_EQ(revoked.status, 502);
    EXPECT_EQ(*parse_json(revoked.body), error_body(translate("elevenLabs.invalidKey")));
    EXPECT_EQ(revoked.header("Access-Control-Allow-Origin"), "*");

    for (auto uri : { "/elevenlabs/live/voices/x", "/elevenlabs/live/other" }) {
        auto response = get(uri);
        EXPECT_EQ(response.status, 404) << uri;
        EXPECT_EQ(*parse_json(response.body), error_body(translate("notFound.route"))) << uri;
    }
}

TEST_F(ElevenLabsRoutes, ThreeQueriesAtOnceRunIndependently)
{
    std::vector<HttpResponse> answers(3);
    std::vector<std::thread> threads;
    char const* uris[] = { "/elevenlabs/live/account", "/elevenlabs/live/models", "/elevenlabs/live/voices" };
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] { answers[i] = get(uris[i]); });
    for (auto& thread : threads)
        thread.join();
    for (auto const& answer : answers)
        EXPECT_EQ(answer.status, 200);
}
