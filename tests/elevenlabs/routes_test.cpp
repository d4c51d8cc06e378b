/*
 * Drives the /elevenlabs/{key}/{account|models|voices} routes through RouteTest. The config holds
 * two keys, and the service endpoint points at the fake key service. Successful queries return the
 * mapped records with a wildcard CORS header. An unknown key is a 404 that never reaches the
 * service. A key the service rejects is a 502 invalidKey. Other sub-paths are a 404 route error. A
 * last test shows that three concurrent queries are handled in parallel without their answers
 * crossing.
 */
#include "elevenlabs/fake_key_service.hpp"
#include "i18n/translate.hpp"
#include "support/http_test_server.hpp"
#include "support/route_fixture.hpp"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace morvane;
using namespace morvane::testing;

namespace {

struct ElevenLabsRoutes : RouteTest {
    // This member is initialised before the constructor body runs, so its URL is ready for the
    // endpoint set below.
    HttpTestServer service { fake_key_service };

    ElevenLabsRoutes() : RouteTest("elevenlabs-routes")
    {
        Config config;
        // The fake service knows only sk_live, so "old" stands for a configured key that the
        // service refuses.
        config.eleven_labs_keys = { { "live", "Live", "sk_live" }, { "old", "Revoked", "sk_old" } };
        use_config(config);
        state.endpoints.elevenlabs_base = service.base_url();
    }

    // All of these routes are plain GETs; send is the fixture's request path through the router.
    HttpResponse get(std::string uri) { return send("GET", std::move(uri)); }
};

struct KeyQuery {
    char const* uri;
    char const* body;
};

// The three queries of a key with what the fake service's answers become.
KeyQuery const key_queries[] = {
    { "/elevenlabs/live/account",
        R"({"tier":"pro","status":"active","characterCount":5,"characterLimit":10,"nextResetUnix":null})" },
    { "/elevenlabs/live/models",
        R"([{"id":"m","name":"M","description":null,"languages":[],"maxCharacters":null,"costFactor":null}])" },
    { "/elevenlabs/live/voices",
        R"([{"id":"v","name":"Ann","category":null,"gender":null,"age":null,"accent":null,"description":null,"previewUrl":null}])" },
};

// Failed routes answer with a JSON object whose only field is "error".
Json error_body(std::string message)
{
    return Json { { "error", std::move(message) } };
}

}

TEST_F(ElevenLabsRoutes, KeyQueriesAnswerTheirRecords)
{
    for (auto const& test : key_queries) {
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
    // An unknown key id is refused before any call to the service.
    EXPECT_EQ(service.request_count(), 0u);

    auto revoked = get("/elevenlabs/old/account");
    EXPECT_EQ(revoked.status, 502);
    EXPECT_EQ(*parse_json(revoked.body), error_body(translate("elevenLabs.invalidKey")));
    EXPECT_EQ(revoked.header("Access-Control-Allow-Origin"), "*");

    // A deeper path under a valid key, or an unknown last segment, is a route 404 and not a key
    // error.
    for (auto uri : { "/elevenlabs/live/voices/x", "/elevenlabs/live/other" }) {
        auto response = get(uri);
        EXPECT_EQ(response.status, 404) << uri;
        EXPECT_EQ(*parse_json(response.body), error_body(translate("notFound.route"))) << uri;
    }
}

TEST_F(ElevenLabsRoutes, ThreeQueriesAtOnceRunIndependently)
{
    // The service answers only once all three queries are in: queries that waited for one
    // another would be refused, and answers crossed between them would show in the bodies.
    std::mutex lock;
    std::condition_variable arrival;
    int arrived = 0;
    // Each request counts itself and then waits, for up to 15 s, until three have arrived; only
    // then is it answered by the fake service.
    HttpTestServer gathering([&](TestRequest const& request) {
        std::unique_lock guard(lock);
        ++arrived;
        arrival.notify_all();
        if (!arrival.wait_for(guard, std::chrono::seconds(15), [&] { return arrived >= 3; }))
            return TestResponse::json(R"({"detail":"the queries came one after another"})", 503);
        return fake_key_service(request);
    });
    // The endpoint is switched for this test only, after the fixture pointed it at the plain fake
    // service.
    state.endpoints.elevenlabs_base = gathering.base_url();

    std::vector<HttpResponse> answers(3);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] { answers[i] = get(key_queries[i].uri); });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i].status, 200) << key_queries[i].uri;
        EXPECT_EQ(answers[i].body, key_queries[i].body) << key_queries[i].uri;
    }
    EXPECT_EQ(gathering.request_count(), 3u);
}
