/*
 * Runs the built morvane-api-pipe program as a child process, writes request lines to its standard
 * input and checks the answer lines it writes back. run_pipe gives the child a minimal environment
 * rooted in a scratch folder and feeds input from one thread. It drains standard error on a second
 * thread and reads standard output on the calling thread until end of file, then reaps the child
 * and parses each output line as a JSON answer. request_line builds lines in the form the pipe
 * reads, and answer_for and body_of pick answers by id and decode their bodies.
 */
#include "platform/base64.hpp"
#include "support/http_test_server.hpp"
#include "support/scratch_dir.hpp"

#include "json/json.hpp"
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace morvane;
using namespace morvane::testing;

extern char** environ;

namespace {

// Result of one run: the exit code, or -1 if the child did not exit normally, the parsed answers
// and everything written to standard error.
struct PipeRun {
    int exit_status { -1 };
    std::vector<Json> answers; // in the order they were written
    std::string errors;
};

// Beside the test programs: <build>/tests/test_api_pipe and <build>/bin/morvane-api-pipe.
std::string pipe_binary()
{
    std::error_code error;
    // If the link can't be read, self is empty and the result is the relative path
    // bin/morvane-api-pipe.
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "bin" / "morvane-api-pipe").string();
}

std::string read_all(int fd)
{
    std::string out;
    char buffer[65536];
    ssize_t got;
    // Reads until end of file; a read error also ends the loop, leaving whatever was read so far.
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(got));
    return out;
}

// Runs the pipe with the folders below `home`, feeds it `input` and reads until it exits.
PipeRun run_pipe(ScratchDir const& home, std::string const& input, std::vector<std::string> arguments = {},
    std::optional<std::filesystem::path> config_dir = std::nullopt)
{
    // Only these variables reach the child, so its home, data and config folders all fall inside
    // the scratch folder.
    std::vector<std::string> env_text = {
        "HOME=" + (home / "home").string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "PATH=/usr/bin:/bin",
    };
    if (config_dir)
        env_text.push_back("MORVANE_CONFIG_DIR=" + config_dir->string());
    std::vector<char*> env;
    for (auto& entry : env_text)
        env.push_back(entry.data());
    env.push_back(nullptr);
    auto binary = pipe_binary();
    std::vector<char*> argv { binary.data() };
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The pipes are close-on-exec so the child inherits none of the parent's ends; dup2 onto 0, 1
    // and 2 clears that flag on the copies the child uses.
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << binary;
    // A pipe that ends early must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    // The parent must close the child's ends, or reading out[0] and err[0] would never see end of
    // file while the parent still held a write end.
    close(in[0]);
    close(out[1]);
    close(err[1]);

    // Writing input, reading errors and reading output run at once so that no pipe can fill and
    // leave both processes waiting on each other; closing in[1] gives the child its end of input.
    std::thread writer([&] {
        std::string_view rest = input;
        while (!rest.empty()) {
            ssize_t wrote = write(in[1], rest.data(), rest.size());
            // A failed write, such as after the child has closed its input, stops feeding and the
            // rest of the input is dropped.
            if (wrote <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(wrote));
        }
        close(in[1]);
    });
    std::string errors;
    std::thread error_reader([&] { errors = read_all(err[0]); });
    auto output = read_all(out[0]);
    writer.join();
    error_reader.join();
    close(out[0]);
    close(err[0]);

    PipeRun run;
    int status = 0;
    // The child is reaped only after its output has reached end of file.
    waitpid(pid, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = errors;
    std::string_view lines = output;
    // Each line is one answer; a last fragment without its line feed fails the check but is still
    // parsed.
    while (!lines.empty()) {
        auto end = lines.find('\n');
        EXPECT_NE(end, std::string_view::npos) << "every answer ends its line";
        auto parsed = parse_json(lines.substr(0, end));
        EXPECT_TRUE(parsed.has_value()) << lines.substr(0, end);
        if (parsed)
            run.answers.push_back(*parsed);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    return run;
}

// Headers default to an empty array, and the body is added as body_b64 only when given.
std::string request_line(Json id, std::string method, std::string uri, Json headers = Json::array(),
    std::optional<std::string> body = std::nullopt)
{
    Json line = { { "id", id }, { "method", method }, { "uri", uri }, { "headers", headers } };
    if (body)
        line["body_b64"] = base64_encode(*body);
    return to_compact_json(line) + "\n";
}

// Returns the first answer whose id equals the given one as a Json value, so ids may be numbers,
// strings or arrays; null when none matches.
Json const* answer_for(PipeRun const& run, Json const& id)
{
    for (auto const& answer : run.answers) {
        if (answer["id"] == id)
            return &answer;
    }
    return nullptr;
}

std::string body_of(Json const& answer)
{
    // Undecodable body_b64 becomes a marker text, so a comparison fails visibly instead of
    // throwing.
    return base64_decode(answer["body_b64"].get<std::string>()).value_or("<bad base64>");
}

}

TEST(ApiPipe, AnswersEachRequestLineWithItsIdStatusHeadersAndBody)
{
    ScratchDir home;
    std::string input;
    input += request_line(1, "GET", "/health?x=1");
    input += request_line("put", "PUT", "/settings",
        Json::array({ Json::array({ "Content-Type", "application/json" }) }), R"({"whisperModel":"medium"})");
    // A blank line and a line of spaces carry no request and get no answer.
    input += "\n   \n";
    input += request_line(Json::array({ "any", "json" }), "GET", "/settings");
    input += request_line(4, "OPTIONS", "/whatever");
    input += request_line(5, "GET", "/no/such/route");
    // This line has no id to answer to, so the seven expected answers are ids 1, put, the array,
    // 4, 5, 7 and 8.
    input += "not json at all\n";
    // The id 7 line has no uri and the id 8 line has a body_b64 that is not base64; both still
    // name an id.
    input += R"({"id":7,"method":"GET"})"
             "\n";
    input += R"({"id":8,"method":"GET","uri":"/health","body_b64":"!!"})"
             "\n";

    auto run = run_pipe(home, input);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.answers.size(), 7u);

    auto const* health = answer_for(run, 1);
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(to_compact_json(*health),
        R"({"id":1,"status":200,"headers":[["Content-Type","application/json; charset=utf-8"],["Access-Control-Allow-Origin","*"],["Access-Control-Expose-Headers","Content-Range, Accept-Ranges, Content-Length"]],"body_b64":")"
            + base64_encode(R"({"ok":true})") + R"("})");

    auto const* saved = answer_for(run, "put");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ((*saved)["status"], 200);
    // The saved settings land under XDG_CONFIG_HOME in the com.morvane.studio folder.
    EXPECT_TRUE(std::filesystem::exists(home / "config" / "com.morvane.studio" / "config.json"));

    auto const* view = answer_for(run, Json::array({ "any", "json" }));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ((*view)["status"], 200);
    EXPECT_EQ((*parse_json(body_of(*view)))["baseFolder"], "");

    ASSERT_NE(answer_for(run, 4), nullptr);
    EXPECT_EQ((*answer_for(run, 4))["status"], 204);
    EXPECT_EQ(body_of(*answer_for(run, 4)), "");
    ASSERT_NE(answer_for(run, 5), nullptr);
    EXPECT_EQ(body_of(*answer_for(run, 5)), R"({"error":"Not found."})");

    // Lines that are not requests: answered 400 when they name an id, else only reported.
    for (int id : { 7, 8 }) {
        ASSERT_NE(answer_for(run, id), nullptr) << id;
        EXPECT_EQ((*answer_for(run, id))["status"], 400);
    }
    EXPECT_NE(run.errors.find("bad request line"), std::string::npos);
}

// A line of many MiB arrives in many reads; the last line may lack its line feed.
TEST(ApiPipe, ReadsLinesOfManyMiBAndALastLineWithoutItsLineFeed)
{
    ScratchDir home;
    // Five MiB and one byte in a repeating pattern, so the line reaches the pipe in many reads.
    std::string body(5 * 1024 * 1024 + 1, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 % 253);
    auto input = request_line(1, "GET", "/health", Json::array(), body) + request_line(2, "GET", "/health");
    // Drops the final line feed so the second request is the unterminated last line.
    input.pop_back();

    auto run = run_pipe(home, input);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    for (int id : { 1, 2 }) {
        ASSERT_NE(answer_for(run, id), nullptr) << id;
        EXPECT_EQ((*answer_for(run, id))["status"], 200) << id << ": " << run.errors;
    }
}

TEST(ApiPipe, SlowRequestDoesNotHoldUpTheNextAndEndOfInputWaitsForIt)
{
    // The local service waits 1500 ms before sending its head, so the models request is still
    // pending while the ten health checks are answered.
    morvane::testing::HttpTestServer service([](morvane::testing::TestRequest const&) {
        auto response = morvane::testing::TestResponse::json("[]");
        response.head_delay = std::chrono::milliseconds(1500);
        return response;
    });
    ScratchDir home;
    auto const config_dir = home / "moved-config";
    std::filesystem::create_directories(config_dir);
    // The record id k1 is the one the /elevenlabs/k1/models path names.
    morvane::testing::write_bytes(
        config_dir / "config.json", R"({"elevenLabsKeys":[{"id":"k1","name":"Main","key":"sk-test"}]})");

    std::string input = request_line("slow", "GET", "/elevenlabs/k1/models");
    for (int i = 0; i < 10; ++i)
        input += request_line(i, "GET", "/health");
    // The elevenlabs base option points the pipe at the local service, and config_dir reaches the
    // child as MORVANE_CONFIG_DIR.
    auto run
        = run_pipe(home, input, { "--elevenlabs-base", service.base_url(), "--base-url=http://api.test" }, config_dir);

    // Input ends right after the last health check, so exit 0 with all eleven answers shows the
    // pipe waits for the slow request before exiting.
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_EQ(run.answers.size(), 11u);
    EXPECT_EQ(run.answers.back()["id"], "slow") << "the slow request answers last, after every quick one";
    EXPECT_EQ(run.answers.back()["status"], 200);
    EXPECT_EQ(body_of(run.answers.back()), "[]");
    EXPECT_EQ(service.request_count(), 1u);
}

TEST(ApiPipe, StartUpFailureExitsWithTheReason)
{
    ScratchDir home;
    morvane::testing::write_bytes(home / "file", "x");
    // A regular file given as the config folder makes start-up fail before any line is answered.
    auto run = run_pipe(home, request_line(1, "GET", "/health"), {}, home / "file");
    EXPECT_NE(run.exit_status, 0);
    EXPECT_TRUE(run.answers.empty());
    EXPECT_NE(run.errors.find((home / "file").string()), std::string::npos) << run.errors;

    auto bad_option = run_pipe(home, "", { "--no-such-option", "x" });
    // An unknown option exits with code 2 and a usage text.
    EXPECT_EQ(bad_option.exit_status, 2);
    EXPECT_NE(bad_option.errors.find("usage"), std::string::npos);
}
