/*
 * Tests route_request and route_request_with_table. It covers the OPTIONS preflight, path
 * normalising and percent-decoding, and exact matching of method and segments. It also covers
 * capture of parameters, rest segments and query, and how handler errors and thrown exceptions
 * become JSON answers. Every answer, including errors, carries the CORS headers checked by
 * expect_cors.
 */
#include "api/router.hpp"
#include "i18n/translate.hpp"
#include "support/route_fixture.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace morvane;
using namespace morvane::testing;

namespace {

HttpRequest make_request(std::string method, std::string uri, std::string body = {})
{
    return HttpRequest { std::move(method), std::move(uri), {}, std::move(body) };
}

void expect_cors(HttpResponse const& response)
{
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(response.header("Access-Control-Expose-Headers"), "Content-Range, Accept-Ranges, Content-Length");
}

class RouterTest : public ::testing::Test {
protected:
    ScratchDir dir;
    // Each test gets its own app state in a fresh scratch folder.
    std::shared_ptr<AppState> state = morvane::testing::make_app_state(dir.path());

    HttpResponse route(std::string method, std::string uri, std::string body = {})
    {
        return route_request(*state, make_request(std::move(method), std::move(uri), std::move(body)));
    }
};

}

TEST_F(RouterTest, PreflightAnswersAnyPathWithoutReachingAHandler)
{
    // Preflight answers any path, the empty URI included.
    for (auto uri : { "/anything", "/settings", "/channels/x/videos/y", "" }) {
        auto response = route("OPTIONS", uri);
        EXPECT_EQ(response.status, 204);
        EXPECT_TRUE(response.body.empty());
        // The exact header list, in order: three preflight headers, then the two CORS headers
        // every answer carries.
        EXPECT_EQ(response.headers,
            (HeaderList { { "Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS" },
                { "Access-Control-Allow-Headers", "*" }, { "Access-Control-Max-Age", "86400" },
                { "Access-Control-Allow-Origin", "*" },
                { "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length" } }));
    }
}

TEST_F(RouterTest, HealthIgnoresQueryAndSlashes)
{
    // Doubled and trailing slashes and the query are ignored when matching.
    for (auto uri : { "/health", "//health/", "/health?x=1&v=2" }) {
        auto response = route("GET", uri);
        EXPECT_EQ(response.status, 200) << uri;
        EXPECT_EQ(response.body, R"({"ok":true})");
        EXPECT_EQ(response.header("Content-Type"), "application/json; charset=utf-8");
        expect_cors(response);
    }
}

TEST_F(RouterTest, UnservedMethodsAndPathsAnswerNotFoundRoute)
{
    // Methods and path segments match case-sensitively, extra segments do not match, HEAD is not
    // served as GET, and "/" has no route.
    std::pair<std::string, std::string> const requests[] = {
        { "HEAD", "/health" },
        { "get", "/health" },
        { "POST", "/settings" },
        { "GET", "/Health" },
        { "GET", "/health/x" },
        { "PUT", "/channels/c" },
        { "DELETE", "/channels/c" },
        { "GET", "/elevenlabs/k/voices/x" },
        { "GET", "/elevenlabs/k/other" },
        { "GET", "/legal" },
        { "GET", "/legal/eula/x" },
        { "GET", "/" },
    };
    for (auto const& [method, uri] : requests) {
        auto response = route(method, uri);
        EXPECT_EQ(response.status, 404) << method << " " << uri;
        EXPECT_EQ(response.body, R"({"error":"Not found."})") << method << " " << uri;
        expect_cors(response);
    }
}

TEST_F(RouterTest, SegmentsAreDecodedBeforeMatching)
{
    // Segments are percent-decoded before matching, so "eul%61" reaches eula, while "%2B" decodes
    // to "+", which makes a different segment.
    EXPECT_EQ(route("GET", "/legal/eul%61").status, 200);
    EXPECT_EQ(route("GET", "/%6cegal//notices/").status, 200);
    EXPECT_EQ(route("GET", "/legal/EULA").status, 404);
    EXPECT_EQ(route("GET", "/legal/eula%2B").status, 404);
}

namespace {

// Returns what the router captured, so the tests can read it from the body.
Result<HttpResponse> echo(RouteContext const& context)
{
    Json params = Json::array();
    for (auto const& param : context.params)
        params.push_back(param);
    Json rest = Json::array();
    for (auto const& segment : context.rest)
        rest.push_back(segment);
    Json query = Json::object();
    // A repeated query name keeps its last value.
    for (auto const& [name, value] : context.request.query)
        query[name] = value;
    return HttpResponse { 200, {},
        to_compact_json(
            { { "method", context.request.method }, { "params", params }, { "rest", rest }, { "query", query } }) };
}

Result<HttpResponse> throws_runtime_error(RouteContext const&)
{
    throw std::runtime_error("boom in handler");
}

Result<HttpResponse> fails_with_storage(RouteContext const&)
{
    return std::unexpected(AppError::storage("no folder"));
}

// ":name" captures one segment. Method "*" matches any method, and a trailing "*" collects zero or
// more remaining segments into rest.
constexpr Route test_table[] = {
    { "GET", "/items/:id", echo },
    { "*", "/channels/:c/videos/*", echo },
    { "GET", "/throw", throws_runtime_error },
    { "GET", "/storage", fails_with_storage },
};

}

TEST_F(RouterTest, PatternsCaptureSegmentsRestAndQuery)
{
    auto routed = [&](std::string method, std::string uri) {
        return route_request_with_table(*state, make_request(std::move(method), std::move(uri)), test_table).body;
    };
    // In the path "+" stays a plus while %20 becomes a blank; in the query, q keeps "z" and a bare
    // "flag" gets an empty value.
    EXPECT_EQ(routed("GET", "/items/a+b%20c?q=x+y&q=z&flag"),
        R"({"method":"GET","params":["a+b c"],"rest":[],"query":{"flag":"","q":"z"}})");
    EXPECT_EQ(routed("DELETE", "/channels/c1/videos"), R"({"method":"DELETE","params":["c1"],"rest":[],"query":{}})");
    EXPECT_EQ(routed("PATCH", "/channels/c1/videos/v/scenes/prompts"),
        R"({"method":"PATCH","params":["c1"],"rest":["v","scenes","prompts"],"query":{}})");
    // The undecodable byte %FF becomes the replacement character U+FFFD.
    EXPECT_EQ(routed("GET", "/items/%FF"), R"({"method":"GET","params":["�"],"rest":[],"query":{}})");
}

TEST_F(RouterTest, HandlerErrorsAndEscapedExceptionsBecomeErrorAnswersWithCors)
{
    ::testing::internal::CaptureStderr();
    // An exception escaping the handler becomes a 500 answer, and its message is printed to stderr
    // after a fixed prefix.
    auto thrown = route_request_with_table(*state, make_request("GET", "/throw"), test_table);
    auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(thrown.status, 500);
    EXPECT_EQ(thrown.body, R"({"error":"Internal application error."})");
    EXPECT_EQ(printed, "Внутрішня помилка: boom in handler\n");
    expect_cors(thrown);

    // A storage error answers 503 and carries its own message and code storage.
    auto storage = route_request_with_table(*state, make_request("GET", "/storage"), test_table);
    EXPECT_EQ(storage.status, 503);
    EXPECT_EQ(storage.body, R"({"error":"no folder","code":"storage"})");
    expect_cors(storage);
}
