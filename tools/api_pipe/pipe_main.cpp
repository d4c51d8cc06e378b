// morvane-api-pipe: runs the program's real start-up (without a window) and router, and
// serves requests read line by line from stdin, concurrently, answering on stdout.
//   morvane-api-pipe [--base-url URL] [--elevenlabs-base URL] [--uv-base URL]
#include "api/api_bridge.hpp"
#include "main/setup_app.hpp"
#include "pipe_protocol.hpp"
#include "pipe_shutdown.hpp"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

namespace {

using namespace morvane;

// One whole line per answer, never interleaved; a file answer is written as it is read.
class AnswerWriter {
public:
    void write(Json const& id, HttpResponse const& response)
    {
        std::lock_guard guard(m_lock);
        pipe::write_pipe_answer(
            id, response, [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    std::mutex m_lock;
};

class InFlight {
public:
    void begin()
    {
        std::lock_guard guard(m_lock);
        ++m_count;
    }
    void end()
    {
        std::lock_guard guard(m_lock);
        if (--m_count == 0)
            m_idle.notify_all();
    }
    void wait_idle()
    {
        std::unique_lock guard(m_lock);
        m_idle.wait(guard, [&] { return m_count == 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::size_t m_count { 0 };
};

std::optional<SetupOptions> parse_options(int argc, char** argv)
{
    SetupOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return std::nullopt;
        }
        if (arg == "--base-url")
            options.base_url = value;
        else if (arg == "--elevenlabs-base")
            options.endpoints.elevenlabs_base = value;
        else if (arg == "--uv-base")
            options.endpoints.uv_base = value;
        else
            return std::nullopt;
    }
    return options;
}

}

int main(int argc, char** argv)
{
    auto options = parse_options(argc, argv);
    if (!options) {
        std::fputs("usage: morvane-api-pipe [--base-url URL] [--elevenlabs-base URL] [--uv-base URL]\n", stderr);
        return 2;
    }
    auto setup = setup_app(std::move(*options));
    if (!setup) {
        std::fprintf(stderr, "morvane-api-pipe: %s\n", setup.error().c_str());
        return 1;
    }
    std::shared_ptr<AppState const> state = *setup;
    // A reader that goes away must not kill requests still being served.
    std::signal(SIGPIPE, SIG_IGN);

    AnswerWriter writer;
    InFlight in_flight;
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        auto request = pipe::parse_pipe_request(line);
        if (!request) {
            std::fprintf(stderr, "morvane-api-pipe: bad request line: %s\n", request.error().message.c_str());
            // A line that names its id still gets its answer, so the caller never waits.
            if (!request.error().id.is_null())
                writer.write(request.error().id, HttpResponse { .status = 400 });
            continue;
        }
        in_flight.begin();
        spawn_api_request(state, std::move(request->request),
            [id = std::move(request->id), &writer, &in_flight](HttpResponse response) {
                writer.write(id, response);
                in_flight.end();
            });
    }
    in_flight.wait_idle();
    pipe::wait_for_transcription_jobs(*state->transcription);
    return 0;
}
