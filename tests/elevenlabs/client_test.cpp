/*
 * Exercises elevenlabs_get_json against local HttpTestServer instances. It covers the key header,
 * how the answer body is read, keys that are rejected before any connection, and bodies that break
 * off or stall. It also covers transport failures, how refusals are mapped with an echoed key
 * masked, and a redirect that must not be followed. Network failures are recognised by the
 * translated "elevenLabs.network" text and the 502 code, never by exact wording.
 */
#include "elevenlabs/client.hpp"
#include "i18n/translate.hpp"
#include "support/http_test_server.hpp"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::testing;
using namespace std::chrono_literals;

namespace {

constexpr char const* secret = "sk_secret_1234";

// Translating with an empty error argument gives the text before the detail. A result counts as a
// network error only when it fails with 502, its message begins with that text, and something
// follows it.
bool is_network_error(Result<Json> const& result)
{
    auto prefix = translate_with_args("elevenLabs.network", { { "error", "" } });
    return !result && result.error().code == 502 && result.error().message.starts_with(prefix)
        && result.error().message.size() > prefix.size();
}

}

TEST(ElevenLabsClient, SendsTheKeyInItsHeaderAndAnswersJson)
{
    HttpTestServer server([](TestRequest const&) { return TestResponse::json(R"({"b":1,"a":[true,null]})"); });
    // A key with a tab and non-ASCII bytes is sent byte for byte in xi-api-key, and the target
    // keeps its query string.
    auto answer = elevenlabs_get_json(ElevenLabsClient(server.base_url()), "key\twith ü", "/v1/models?x=1");
    ASSERT_TRUE(answer) << answer.error().message;
    // The compact form keeps the server's key order, "b" before "a".
    EXPECT_EQ(to_compact_json(*answer), R"({"b":1,"a":[true,null]})");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/v1/models?x=1");
    EXPECT_EQ(requests[0].header("xi-api-key"), "key\twith ü");
    EXPECT_TRUE(requests[0].body.empty());
}

TEST(ElevenLabsClient, KeyThatWouldBreakTheHeaderIsNeverSent)
{
    HttpTestServer server([](TestRequest const&) { return TestResponse::json("{}"); });
    // Newline, carriage return, NUL and DEL are each refused; the NUL case needs the explicit
    // length 7 or the string would stop at it. The message must not echo any of the key.
    for (std::string key : std::vector<std::string> { "abc\ndef", "abc\rdef", std::string("abc\0def", 7), "abc\x7f" }) {
        auto answer = elevenlabs_get_json(ElevenLabsClient(server.base_url()), key, "/v1/models");
        EXPECT_TRUE(is_network_error(answer));
        EXPECT_EQ(answer.error().message.find("abc"), std::string::npos);
    }
    // None of the four keys caused a connection to the server.
    EXPECT_EQ(server.request_count(), 0u);
}

TEST(ElevenLabsClient, SuccessWithoutJsonIsNullButABrokenBodyIsANetworkError)
{
    struct Case {
        char const* name;
        TestResponse response;
        bool null_answer;
    };
    // The connection closes after 5 body bytes, leaving the JSON unfinished.
    TestResponse cut = TestResponse::json(R"({"voices":[1,2,3]})");
    cut.cut_body_at = 5;
    TestResponse stalled = TestResponse::json(R"({"voices":[]})");
    stalled.cut_body_at = 3;
    // Three bytes arrive and then the server waits 2 s, well past the 500 ms request limit set
    // below.
    stalled.stall = 2s;
    std::vector<Case> cases = {
        { "empty body", TestResponse { .status = 204 }, true },
        { "not JSON", TestResponse { .status = 200, .body = "<html>" }, true },
        { "connection closed inside the body", cut, false },
        { "body still arriving at the time limit", stalled, false },
    };
    for (auto& test : cases) {
        // The handler captures the case by reference; the server lives only for this iteration.
        HttpTestServer server([&](TestRequest const&) { return test.response; });
        auto answer = elevenlabs_get_json(ElevenLabsClient(server.base_url(), { .request = 500ms }), secret, "/v1/x");
        if (test.null_answer) {
            ASSERT_TRUE(answer) << test.name;
            EXPECT_TRUE(answer->is_null()) << test.name;
        } else {
            EXPECT_TRUE(is_network_error(answer)) << test.name;
        }
    }
}

TEST(ElevenLabsClient, TransportFailuresAreNetworkErrorsWithoutTheKey)
{
    TestResponse slow = TestResponse::json("{}");
    // The response head comes 2 s late against a 300 ms limit, so the client times out before any
    // status is seen.
    slow.head_delay = 2s;
    TestResponse dropped;
    dropped.close_without_answer = true;
    for (auto const& response : { slow, dropped }) {
        HttpTestServer server([&](TestRequest const&) { return response; });
        auto answer = elevenlabs_get_json(ElevenLabsClient(server.base_url(), { .request = 300ms }), secret, "/v1/x");
        EXPECT_TRUE(is_network_error(answer));
        // Timeouts and dropped connections must not leak the key into the message.
        EXPECT_EQ(answer.error().message.find(secret), std::string::npos);
    }

    // Nothing listens on port 1 of loopback.
    auto refused = elevenlabs_get_json(ElevenLabsClient("http://127.0.0.1:1"), secret, "/v1/x");
    EXPECT_TRUE(is_network_error(refused));
}

TEST(ElevenLabsClient, RefusalsAreMappedAndAnEchoedKeyIsBlanked)
{
    HttpTestServer server([](TestRequest const& request) {
        if (request.path() == "/unauthorized")
            return TestResponse { .status = 401, .body = "no" };
        // The 400 body quotes the key; the expected apiError text has it replaced by "***".
        return TestResponse::json(R"({"detail":"bad key sk_secret_1234 given"})", 400);
    });
    ElevenLabsClient client(server.base_url());
    EXPECT_EQ(elevenlabs_get_json(client, secret, "/unauthorized").error(),
        AppError::status(502, translate("elevenLabs.invalidKey")));
    EXPECT_EQ(elevenlabs_get_json(client, secret, "/echo").error(),
        AppError::status(502, translate_with_args("elevenLabs.apiError", { { "error", "bad key *** given" } })));
}

TEST(ElevenLabsClient, RedirectsAreNeverFollowedSoTheKeyStaysHome)
{
    HttpTestServer elsewhere([](TestRequest const&) { return TestResponse::json("{}"); });
    HttpTestServer server([&](TestRequest const&) {
        // A 302 pointing at another server is reported as an apiError carrying "302", and that
        // server must see no request.
        return TestResponse { .status = 302, .headers = { { "Location", elsewhere.base_url() + "/steal" } } };
    });
    auto answer = elevenlabs_get_json(ElevenLabsClient(server.base_url()), secret, "/v1/models");
    EXPECT_EQ(
        answer.error(), AppError::status(502, translate_with_args("elevenLabs.apiError", { { "error", "302" } })));
    EXPECT_EQ(elsewhere.request_count(), 0u);
}
