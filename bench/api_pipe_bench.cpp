// Body throughput of the API pipe each way, as the editor's browser tests drive it: 16 MiB
// pieces of a render upload PUT one after another, then a 16 MiB file read back one answer
// after another. Printed: MiB/s each way and its ratio to 100 MiB/s (aim: at least 1).
//
// Lines are written and read in pieces, never held whole: a child's peak memory, as the
// kernel reports it, starts from its parent's, and the file answer's benchmark reads it.
#include "pipe_process.hpp"
#include "platform/base64.hpp"
#include "store/identifiers.hpp"
#include "support/scratch_dir.hpp"

#include "json/json.hpp"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

using namespace morvane;
using morvane::testing::ScratchDir;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t body_size = 16 * 1024 * 1024;
constexpr int bodies = 8;
constexpr double limit_mib_per_s = 100;

// A body is this block over and over, then a shorter end; the block is whole groups of three
// bytes, so the body's base64 is the block's, repeated, then the end's.
constexpr std::size_t block_size = 3 * 256 * 1024;
constexpr std::size_t blocks = body_size / block_size;
constexpr std::size_t end_size = body_size % block_size;

std::string const& block()
{
    static std::string const bytes = [] {
        std::string bytes(block_size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 31 + 7) % 251);
        return bytes;
    }();
    return bytes;
}

std::size_t base64_size(std::size_t bytes)
{
    return (bytes + 2) / 3 * 4;
}

struct Answer {
    std::string head; // the line's first kilobyte
    std::size_t size { 0 }; // without the line feed
};

class PipeSession {
public:
    explicit PipeSession(ChildProcess child)
        : m_child(std::move(child))
        , m_input(m_child.take_stdin())
        , m_output(m_child.take_stdout())
        , m_buffer(1 << 20)
    {
    }

    ~PipeSession()
    {
        m_input.reset();
        (void)m_child.wait();
    }

    Answer exchange(std::string const& line) { return write(line) ? read_answer() : Answer {}; }

    // `head` and the body's base64 make the whole line but its end.
    Answer exchange_with_body(std::string const& head)
    {
        static std::string const block_text = base64_encode(block());
        static std::string const end_text = base64_encode(std::string_view(block()).substr(0, end_size));
        bool written = write(head + ",\"body_b64\":\"");
        for (std::size_t i = 0; written && i < blocks; ++i)
            written = write(block_text);
        return written && write(end_text) && write("\"}\n") ? read_answer() : Answer {};
    }

private:
    bool write(std::string_view bytes) { return !write_all(m_input.get(), bytes); }

    Answer read_answer()
    {
        Answer answer;
        while (true) {
            if (m_start == m_end) {
                ssize_t got = ::read(m_output.get(), m_buffer.data(), m_buffer.size());
                if (got <= 0)
                    return {};
                m_start = 0;
                m_end = static_cast<std::size_t>(got);
            }
            auto const* begin = m_buffer.data() + m_start;
            auto const* line_end = static_cast<char const*>(std::memchr(begin, '\n', m_end - m_start));
            std::size_t const count = line_end ? static_cast<std::size_t>(line_end - begin) : m_end - m_start;
            if (answer.head.size() < 1024)
                answer.head.append(begin, std::min(count, 1024 - answer.head.size()));
            answer.size += count;
            m_start += count;
            if (line_end) {
                ++m_start;
                return answer;
            }
        }
    }

    ChildProcess m_child;
    UniqueFd m_input;
    UniqueFd m_output;
    std::vector<char> m_buffer;
    std::size_t m_start { 0 };
    std::size_t m_end { 0 };
};

std::string request(int id, std::string const& method, std::string const& uri)
{
    return to_compact_json(Json { { "id", id }, { "method", method }, { "uri", uri } });
}

bool has_status(Answer const& answer, int status)
{
    return answer.head.find(",\"status\":" + std::to_string(status) + ",") != std::string::npos;
}

double mib_per_s(std::size_t bytes, std::chrono::steady_clock::duration took)
{
    return static_cast<double>(bytes) / (1 << 20) / std::chrono::duration<double>(took).count();
}

}

static void BM_ApiPipeBodyThroughput(benchmark::State& state)
{
    ScratchDir scratch("bench");
    auto const root = scratch / "channels";
    fs::create_directories(root / "Travel" / "1. Trip");
    {
        std::ofstream render(root / "Travel" / "1. Trip" / "render.mp4", std::ios::binary);
        for (std::size_t i = 0; i < blocks; ++i)
            render << block();
        render << std::string_view(block()).substr(0, end_size);
    }
    auto child = bench::spawn_api_pipe(scratch, root);
    if (!child) {
        state.SkipWithError("the pipe did not start");
        return;
    }
    PipeSession pipe(std::move(*child));
    auto const video = "/channels/" + folder_id("Travel") + "/videos/" + folder_id("1. Trip");
    auto const file = request(0, "GET", video + "/editor/videos/" + media_id("render.mp4") + "/file") + "\n";
    // The answer line is the head, the base64 and "\"}".
    auto const answer_size
        = [](Answer const& answer) { return answer.head.find("\"body_b64\":\"") + 12 + base64_size(body_size) + 2; };

    double in = 0;
    double out = 0;
    bool ok = true;
    for (auto _ : state) {
        auto const opened = pipe.exchange(request(0, "POST", video + "/editor/render") + "\n");
        auto const text_at = opened.head.find("\"body_b64\":\"") + 12;
        auto const reply = base64_decode(opened.head.substr(text_at, opened.head.find('"', text_at) - text_at));
        auto const upload = parse_json(reply.value_or("")).value_or(Json::object()).value("id", "");
        ok = has_status(opened, 201) && !upload.empty();

        // Every piece goes to the start of the upload, after one untimed: the figure is the
        // pipe's carrying, not the growth of the page cache under the route's file.
        auto piece = request(0, "PUT", video + "/editor/render/" + upload + "?position=0");
        piece.pop_back();
        ok = ok && has_status(pipe.exchange_with_body(piece), 204);
        auto const began_in = std::chrono::steady_clock::now();
        for (int i = 0; ok && i < bodies; ++i)
            ok = has_status(pipe.exchange_with_body(piece), 204);
        in = mib_per_s(bodies * body_size, std::chrono::steady_clock::now() - began_in);
        ok = ok && has_status(pipe.exchange(request(0, "DELETE", video + "/editor/render/" + upload) + "\n"), 204);

        ok = ok && has_status(pipe.exchange(file), 200);
        auto const began_out = std::chrono::steady_clock::now();
        for (int i = 0; ok && i < bodies; ++i) {
            auto const answer = pipe.exchange(file);
            ok = has_status(answer, 200) && answer.size == answer_size(answer);
        }
        out = mib_per_s(bodies * body_size, std::chrono::steady_clock::now() - began_out);
    }
    if (!ok) {
        state.SkipWithError("the pipe did not carry the bodies");
        return;
    }
    state.counters["in_MiB_per_s"] = in;
    state.counters["out_MiB_per_s"] = out;
    state.counters["in_vs_100MiB_per_s"] = in / limit_mib_per_s;
    state.counters["out_vs_100MiB_per_s"] = out / limit_mib_per_s;
}
BENCHMARK(BM_ApiPipeBodyThroughput)->Iterations(1)->Unit(benchmark::kSecond);
