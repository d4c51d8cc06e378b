/*
 * Tests the rules for page-to-host calls. decide_host_call accepts only the four granted
 * operations, with well-formed arguments, from the app's own page in the "main" window. For
 * openAddress it also requires a URL that matches an allowed pattern. It returns the parsed
 * operation or an error text.
 */
#include "host/rules/app_context.hpp"
#include "host/rules/page_origin.hpp"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

HostCall call(std::string operation, Json args, std::string page = "app://localhost/settings")
{
    // Calls default to the "main" window and an own page; the tests change these to check
    // refusals.
    return { std::move(operation), std::move(args), "main", std::move(page) };
}

std::expected<HostOperation, std::string> decide(HostCall const& host_call)
{
    // Built once from empty input and shared by every test here.
    static AppContext const context = build_app_context({});
    return decide_host_call(context.grants, context.url_scope, host_call);
}

}

TEST(UrlPattern, MatchesWholeTextWithStars)
{
    struct Case {
        char const* pattern;
        char const* text;
        bool matches;
    };
    // A star matches any run of characters, empty included, and the match must cover the whole
    // text case-sensitively. So a longer host, a leading extra character or upper case fails.
    for (auto const& c : std::vector<Case> {
             { "https://ko-fi.com/*", "https://ko-fi.com/", true },
             { "https://ko-fi.com/*", "https://ko-fi.com/morvane/a/b?c", true },
             { "https://ko-fi.com/*", "https://ko-fi.com", false },
             { "https://ko-fi.com/*", "https://ko-fi.com.evil.test/", false },
             { "https://ko-fi.com/*", "https://KO-FI.com/x", false },
             { "https://ko-fi.com/*", "xhttps://ko-fi.com/x", false },
             { "a*b*c", "abbbc", true },
             { "a*b*c", "abcb", false },
             { "**", "", true },
         })
        EXPECT_EQ(url_pattern_matches(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

TEST(HostGrants, OpenAddressAdmitsOnlyTheTwoSecureHosts)
{
    for (auto const* url : { "https://ko-fi.com/morvane", "https://discord.gg/invite" })
        EXPECT_TRUE(decide(call("openAddress", { { "url", url } }))) << url;
    // Plain http, other hosts, a host that only begins like an allowed one, and other schemes are
    // all refused.
    for (auto const* url : { "http://ko-fi.com/morvane", "https://example.com/", "mailto:a@b.c", "tel:123",
             "https://discord.gg.example.com/", "file:///etc/passwd" }) {
        auto refused = decide(call("openAddress", { { "url", url } }));
        ASSERT_FALSE(refused) << url;
        EXPECT_NE(refused.error().find("not allowed"), std::string::npos);
    }
}

TEST(HostGrants, OnlyTheFourOperationsAreGranted)
{
    auto folder = decide(call("chooseFolder", { { "title", "Channels folder" }, { "defaultPath", "/home/u/c" } }));
    ASSERT_TRUE(folder);
    auto const& chosen = std::get<ChooseFolder>(*folder);
    EXPECT_EQ(chosen.title, "Channels folder");
    EXPECT_EQ(chosen.default_path, "/home/u/c");
    // An empty defaultPath becomes an absent default_path.
    EXPECT_FALSE(std::get<ChooseFolder>(*decide(call("chooseFolder", { { "title", "t" }, { "defaultPath", "" } })))
                     .default_path);

    auto save = decide(call("chooseSavePath",
        { { "defaultPath", "scene-1.png" },
            { "filters", Json::array({ { { "name", "image/png" }, { "extensions", { "png" } } } }) } }));
    ASSERT_TRUE(save);
    ASSERT_EQ(std::get<ChooseSavePath>(*save).filters.size(), 1u);
    EXPECT_EQ(std::get<ChooseSavePath>(*save).filters[0].extensions, std::vector<std::string> { "png" });

    EXPECT_TRUE(decide(call("closeWindow", { { "label", "main" } })));

    for (auto const* name : { "message", "ask", "confirm", "setTitle", "createWindow", "createWebview", "quit", "exit",
             "hide", "show", "openPath", "revealItemInDir", "open", "save", "" })
        EXPECT_FALSE(decide(call(name, Json::object()))) << name;
}

TEST(HostGrants, RefusesOtherPagesWindowsAndBadArguments)
{
    // A page outside the app's own origin, or any window but "main", is refused even for an
    // otherwise valid call.
    for (auto const* page : { "https://example.com/", "app://localhost.evil/", "about:blank", "" })
        EXPECT_FALSE(decide(call("closeWindow", { { "label", "main" } }, page))) << page;
    HostCall other_window = call("closeWindow", { { "label", "main" } });
    other_window.window_label = "other";
    EXPECT_FALSE(decide(other_window));

    // closeWindow accepts only the label "main"; missing, mistyped or array arguments are refused.
    EXPECT_FALSE(decide(call("closeWindow", { { "label", "settings" } })));
    EXPECT_FALSE(decide(call("chooseFolder", Json::object())));
    EXPECT_FALSE(decide(call("chooseFolder", { { "title", 3 } })));
    EXPECT_FALSE(decide(call("chooseSavePath", { { "defaultPath", "a.png" }, { "filters", "png" } })));
    EXPECT_FALSE(decide(call("openAddress", Json::array())));
}

TEST(PageOrigin, OwnPagesAndApiTargets)
{
    // The origin must be exactly the app's scheme and host, followed by nothing or a path.
    EXPECT_TRUE(is_own_page("app://localhost"));
    EXPECT_TRUE(is_own_page("app://localhost/channels?x=1"));
    EXPECT_FALSE(is_own_page("app://localhostx/"));
    EXPECT_FALSE(is_own_page("api://localhost/"));
    // The path and query are kept, "/" is supplied when the path is empty, and other hosts are
    // refused.
    EXPECT_EQ(api_request_target("api://localhost/health?x=1"), "/health?x=1");
    EXPECT_EQ(api_request_target("api://localhost"), "/");
    EXPECT_EQ(api_request_target("api://localhost?x"), "/?x");
    EXPECT_FALSE(api_request_target("api://other/health"));
}
