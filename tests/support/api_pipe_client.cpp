/*
 * Runs the morvane-api-pipe program as a child process for tests. start writes a config naming the
 * channels folder and spawns the program with its home and XDG folders under the scratch
 * directory. send writes one JSON request line and reads one answer line, and finish closes the
 * input and waits. Requests carry increasing ids, and bodies travel base64-encoded in both
 * directions.
 */
#include "support/api_pipe_client.hpp"

#include "platform/base64.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace morvane::testing {

std::filesystem::path api_pipe_program()
{
    if (char const* binary_dir = std::getenv("MORVANE_BINARY_DIR"))
        return std::filesystem::path(binary_dir) / "bin/morvane-api-pipe";
    std::error_code error;
    // /proc/self/exe is this test program, and its grandparent folder is taken as the build
    // folder.
    auto const self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "bin/morvane-api-pipe";
}

ProcessSpec api_pipe_process(ScratchDir const& scratch, std::vector<std::string> args)
{
    // Every folder the pipe could use points into scratch, so a run never touches the real home.
    return ProcessSpec {
        .program = api_pipe_program(),
        .args = std::move(args),
        .env = { { "HOME", scratch.path().string() }, { "XDG_DATA_HOME", (scratch / "data").string() },
            { "XDG_CONFIG_HOME", (scratch / "xdg").string() },
            { "MORVANE_CONFIG_DIR", (scratch / "config").string() } },
        .stdin_mode = StreamMode::Pipe,
        .stdout_mode = StreamMode::Pipe,
        .stderr_mode = StreamMode::Inherit,
    };
}

// take_stdin and take_stdout run on m_child after it is moved in, which holds because the class
// declares m_child before both descriptors.
ApiPipeClient::ApiPipeClient(ChildProcess child)
    : m_child(std::move(child))
    , m_input(m_child.take_stdin())
    , m_output(m_child.take_stdout())
{
}

std::optional<ApiPipeClient> ApiPipeClient::start(
    ScratchDir const& scratch, std::filesystem::path const& base_folder, std::vector<std::string> args)
{
    std::filesystem::create_directories(scratch / "config");
    write_bytes(scratch / "config/config.json", to_compact_json(Json { { "baseFolder", base_folder.string() } }));
    auto child = spawn_process(api_pipe_process(scratch, std::move(args)));
    if (!child) {
        ADD_FAILURE() << error_text(child.error());
        return std::nullopt;
    }
    return ApiPipeClient(std::move(*child));
}

Json ApiPipeClient::send(std::string const& method, std::string const& uri, std::string const& body, Json headers)
{
    // The id is incremented before use, so the first request gets 1.
    Json request { { "id", ++m_next_id }, { "method", method }, { "uri", uri }, { "headers", std::move(headers) } };
    if (!body.empty())
        request["body_b64"] = base64_encode(body);
    // The result of write_all is expected to be empty, meaning no write error.
    EXPECT_FALSE(write_all(m_input.get(), to_compact_json(request) + "\n"));
    // An empty or unparsable line becomes an empty object, so the id check fails rather than
    // throwing.
    auto answer = parse_json(read_line()).value_or(Json::object());
    EXPECT_EQ(answer["id"], m_next_id);
    // A missing or undecodable body_b64 gives an empty body.
    answer["body"] = base64_decode(answer.value("body_b64", "")).value_or("");
    return answer;
}

int ApiPipeClient::finish()
{
    // The input is closed before waiting, so the child sees end of input. A failed wait gives -1.
    m_input.reset();
    return m_child.wait().value_or(-1);
}

std::string ApiPipeClient::read_line()
{
    while (true) {
        // A line already buffered is returned before reading more, and the bytes after its newline
        // stay for the next call.
        if (auto const end = m_buffer.find('\n'); end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        char chunk[65536];
        ssize_t const got = ::read(m_output.get(), chunk, sizeof chunk);
        // End of output or a read error gives an empty line and drops any partial line left in the
        // buffer.
        if (got <= 0)
            return {};
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

Json answer_json(Json const& answer)
{
    auto const* body = json_string(answer, "body");
    return body ? parse_json(*body).value_or(Json()) : Json();
}

}
