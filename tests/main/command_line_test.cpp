/*
 * Tests the two command-line parsers: parse_program_options for the program and parse_pipe_options
 * for the pipe. The program takes the service base addresses only when --automation is also given,
 * in any order. The pipe takes --base-url and the service addresses but refuses --automation. Both
 * accept "--name value" and "--name=value" and report refusals as messages.
 */
#include "main/command_line.hpp"

#include <gtest/gtest.h>
#include <vector>

using namespace morvane;

namespace {

using Args = std::vector<char const*>;

TEST(CommandLine, TheProgramTakesTheLoopbackServicesOnlyInAutomationMode)
{
    // A default-constructed ServiceEndpoints supplies the expected defaults.
    ServiceEndpoints const defaults;
    auto const plain = parse_program_options(Args {});
    ASSERT_TRUE(plain.has_value()) << plain.error();
    EXPECT_FALSE(plain->automation);
    EXPECT_EQ(plain->setup.endpoints.elevenlabs_base, defaults.elevenlabs_base);
    EXPECT_EQ(plain->setup.endpoints.uv_base, defaults.uv_base);

    auto const tests = parse_program_options(
        Args { "--elevenlabs-base", "http://127.0.0.1:5", "--automation", "--uv-base=http://127.0.0.1:6/x=y" });
    ASSERT_TRUE(tests.has_value()) << tests.error();
    EXPECT_TRUE(tests->automation);
    EXPECT_EQ(tests->setup.endpoints.elevenlabs_base, "http://127.0.0.1:5");
    EXPECT_EQ(tests->setup.endpoints.uv_base, "http://127.0.0.1:6/x=y");

    struct Refused {
        Args args;
        std::string message;
    };
    std::vector<Refused> const refused {
        { { "--elevenlabs-base", "http://127.0.0.1:5" }, "taken only with --automation" },
        // Even the service's own address: the option itself is for tests.
        { { "--uv-base", defaults.uv_base.c_str() }, "taken only with --automation" },
        { { "--automation", "--uv-base" }, "--uv-base needs a value" },
        { { "--automation=yes" }, "--automation takes no value" },
        { { "--base-url", "http://api.test" }, "unknown option: --base-url" },
        { { "file.mp4" }, "unknown option: file.mp4" },
    };
    // Messages are matched as substrings, so wording around them may change.
    for (auto const& [args, message] : refused) {
        auto const line = parse_program_options(args);
        ASSERT_FALSE(line.has_value()) << args.front();
        EXPECT_NE(line.error().find(message), std::string::npos) << line.error();
    }
}

TEST(CommandLine, ThePipeTakesTheBaseUrlAndTheServices)
{
    auto const line = parse_pipe_options(
        Args { "--base-url=http://api.test", "--elevenlabs-base", "http://127.0.0.1:5", "--uv-base", "u" });
    ASSERT_TRUE(line.has_value()) << line.error();
    EXPECT_EQ(line->setup.base_url, "http://api.test");
    EXPECT_EQ(line->setup.endpoints.elevenlabs_base, "http://127.0.0.1:5");
    EXPECT_EQ(line->setup.endpoints.uv_base, "u");
    EXPECT_EQ(parse_pipe_options(Args {})->setup.base_url, "api://localhost");

    // Each of these is refused: --automation, --base-url with no value, and an unknown option.
    for (auto const& args : { Args { "--automation" }, Args { "--base-url" }, Args { "--no-such-option", "x" } })
        EXPECT_FALSE(parse_pipe_options(args).has_value()) << args.front();
}

}
