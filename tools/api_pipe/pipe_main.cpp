// morvane-api-pipe: runs the program's real start-up (without a window) and router, and
// serves requests read line by line from stdin, concurrently, answering on stdout.
//   morvane-api-pipe [--base-url URL] [--elevenlabs-base URL] [--uv-base URL]
#include "api/api_bridge.hpp"
#include "main/command_line.hpp"
#include "main/setup_app.hpp"
#include "pipe_protocol.hpp"
#include "pipe_shutdown.hpp"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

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

// Each line of the input without its line feed, the last one even without one. A request
// line of many MiB (a render piece) is read in large pieces straight into one buffer, which
// keeps its size for the next, and handed over in place.
class LineReader {
public:
    explicit LineReader(int fd) : m_fd(fd) { }

    // The view holds until the next call; none at the end of the input.
    std::optional<std::string_view> next()
    {
        m_start = m_next;
        while (true) {
            auto const* end = m_scanned == m_end
                ? nullptr
                : static_cast<char const*>(std::memchr(m_data.get() + m_scanned, '\n', m_end - m_scanned));
            if (end) {
                auto const length = static_cast<std::size_t>(end - m_data.get()) - m_start;
                m_next = m_scanned = m_start + length + 1;
                return std::string_view(m_data.get() + m_start, length);
            }
            m_scanned = m_end;
            if (m_ended) {
                if (m_start == m_end)
                    return std::nullopt;
                m_next = m_end;
                return std::string_view(m_data.get() + m_start, m_end - m_start);
            }
            read_more();
        }
    }

private:
    static constexpr std::size_t read_size = 1 << 20;

    void read_more()
    {
        if (m_start > 0) {
            std::memmove(m_data.get(), m_data.get() + m_start, m_end - m_start);
            m_end -= m_start;
            m_scanned -= m_start;
            m_start = 0;
        }
        if (m_capacity - m_end < read_size) {
            auto const capacity = std::max(m_capacity * 2, m_end + read_size);
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (m_end > 0)
                std::memcpy(grown.get(), m_data.get(), m_end);
            m_data = std::move(grown);
            m_capacity = capacity;
        }
        ssize_t got;
        do
            got = ::read(m_fd, m_data.get() + m_end, read_size);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            m_ended = true;
        else
            m_end += static_cast<std::size_t>(got);
    }

    int m_fd;
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity { 0 };
    std::size_t m_start { 0 }; // the line being read
    std::size_t m_scanned { 0 }; // no line feed before this, from m_start
    std::size_t m_end { 0 }; // what has been read
    std::size_t m_next { 0 }; // after the line handed over
    bool m_ended { false };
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

}

int main(int argc, char** argv)
{
    auto options = parse_pipe_options(std::span<char const* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!options) {
        std::fprintf(stderr, "morvane-api-pipe: %s\n", options.error().c_str());
        std::fputs("usage: morvane-api-pipe [--base-url URL] [--elevenlabs-base URL] [--uv-base URL]\n", stderr);
        return 2;
    }
    auto setup = setup_app(std::move(options->setup));
    if (!setup) {
        std::fprintf(stderr, "morvane-api-pipe: %s\n", setup.error().c_str());
        return 1;
    }
    std::shared_ptr<AppState const> state = *setup;
    // A reader that goes away must not kill requests still being served.
    std::signal(SIGPIPE, SIG_IGN);

    // Bodies of many MiB pass both ways: larger pipe buffers wake the other side less often.
    for (int fd : { STDIN_FILENO, STDOUT_FILENO })
        (void)::fcntl(fd, F_SETPIPE_SZ, 1 << 20);

    AnswerWriter writer;
    InFlight in_flight;
    LineReader input(STDIN_FILENO);
    while (auto line = input.next()) {
        if (line->find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        auto request = pipe::parse_pipe_request(*line);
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
