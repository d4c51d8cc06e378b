/*
 * Runs the built api-pipe program as a child process and checks one round of its stdin/stdout
 * protocol. The child is pointed at a local fake key service, given two newline-separated JSON
 * requests and then end of input. Its JSON answer lines are collected by id. The test checks that
 * a configured key's account is fetched and mapped to the camelCase record, and that an
 * unconfigured key gets a 404 without reaching the service.
 */
#include "elevenlabs/fake_key_service.hpp"
#include "platform/base64.hpp"
#include "platform/process.hpp"
#include "support/api_pipe_client.hpp"
#include "support/http_test_server.hpp"
#include "support/scratch_dir.hpp"

#include "json/json.hpp"
#include <gtest/gtest.h>
#include <map>

using namespace morvane;
using namespace morvane::testing;

// The real start-up and router, with the service address given on the command line.
TEST(ElevenLabsThroughThePipe, AccountOfAStoredKey)
{
    // The test is skipped rather than failed when the binary is absent from the build.
    if (!std::filesystem::exists(api_pipe_program()))
        GTEST_SKIP() << "morvane-api-pipe is not built";

    ScratchDir scratch("elevenlabs-pipe");
    std::filesystem::create_directories(scratch / "config");
    morvane::testing::write_bytes(
        scratch / "config/config.json", R"({"elevenLabsKeys":[{"id":"live","name":"Live","key":"sk_live"}]})");
    HttpTestServer service(fake_key_service);

    // Passing the fake service's URL with --elevenlabs-base keeps the child's key queries on
    // loopback.
    auto child = spawn_process(api_pipe_process(scratch, { "--elevenlabs-base", service.base_url() }));
    ASSERT_TRUE(child) << error_text(child.error());
    auto input = child->take_stdin();
    auto output = child->take_stdout();
    ASSERT_FALSE(write_all(input.get(),
        R"({"id":1,"method":"GET","uri":"/elevenlabs/live/account","headers":[]})"
        "\n"
        R"({"id":2,"method":"GET","uri":"/elevenlabs/gone/account","headers":[]})"
        "\n"));
    // Closing stdin ends the request stream; the child is expected to finish both answers and exit
    // with status 0.
    input.reset();

    std::map<int, Json> answers;
    // Answers may come back in any order, so each line is parsed and filed under its own id.
    read_lines(output.get(), [&](std::string_view line) {
        auto answer = parse_json(line);
        ASSERT_TRUE(answer) << line;
        answers[(*answer)["id"].get<int>()] = *answer;
    });
    EXPECT_EQ(child->wait().value_or(-1), 0);

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1]["status"], 200);
    // The body travels base64-encoded in body_b64. The subscription's snake_case fields come out
    // in camelCase, and the reset time the service never sent comes out as null.
    EXPECT_EQ(base64_decode((*answers[1].find("body_b64")).get<std::string>()).value_or(""),
        R"({"tier":"pro","status":"active","characterCount":5,"characterLimit":10,"nextResetUnix":null})");
    EXPECT_EQ(answers[2]["status"], 404);
    // The "gone" key is not in the config, so only the "live" query reached the service.
    EXPECT_EQ(service.request_count(), 1u);
}
