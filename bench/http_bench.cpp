// The request path's hot spots: the health route through the router, a 2 MiB multipart
// body, and a sequence of 8 MiB range answers beside plain pread of the same ranges into a
// fresh buffer each, the floor of an answer.
#include "api/router.hpp"
#include "http/file_response.hpp"
#include "http/request_body.hpp"
#include "support/scratch_dir.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace morvane;
using morvane::testing::ScratchDir;

namespace {

std::string patterned_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

void BM_HealthRoute(benchmark::State& bench)
{
    ScratchDir dir("bench");
    AppState state;
    state.config = load_config(dir.path() / "config.json", dir.path() / "secret.key");
    state.transcription = std::make_shared<TranscriptionState>(dir.path() / "whisper");
    state.uploads = std::make_shared<PendingUploads>();
    for (auto _ : bench) {
        auto response = route_request(state, HttpRequest { "GET", "/health?v=1", {}, {} });
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_HealthRoute);

void BM_MultipartRead2MiB(benchmark::State& bench)
{
    std::string const boundary = "----MorvaneFormBoundary7MA4YWxkTrZu0gW";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nA video title\r\n";
    body += "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"thumbnail\"; filename=\"cover.png\"\r\nContent-Type: "
          "image/png\r\n\r\n";
    body += patterned_bytes(2 * 1024 * 1024);
    body += "\r\n--" + boundary + "--\r\n";
    ApiRequest request;
    request.method = "POST";
    request.request.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.request.body = std::move(body);
    for (auto _ : bench) {
        auto form = read_request_body(request);
        benchmark::DoNotOptimize(form);
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * request.request.body.size()));
}
BENCHMARK(BM_MultipartRead2MiB);

constexpr std::size_t range_file_size = 64 * 1024 * 1024;
constexpr std::size_t range_size = 8 * 1024 * 1024;

std::filesystem::path write_range_file(ScratchDir const& dir)
{
    auto path = dir.path() / "video.mp4";
    std::ofstream(path, std::ios::binary) << patterned_bytes(range_file_size);
    return path;
}

long minor_faults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A player reading the file front to back: one open range after another, each answered into
// a fresh body that is let go before the next request, as in the program. Whether a fresh
// body lands on pages the heap kept warm is the allocator's choice, as it is there;
// page_faults_per_answer shows what it chose here.
void BM_RangeAnswer8MiB(benchmark::State& bench)
{
    ScratchDir dir("bench");
    FileDescription const file { write_range_file(dir), "video/mp4", range_file_size };
    ApiRequest request;
    request.method = "GET";
    request.request.headers.emplace_back("Range", "");
    std::size_t offset = 0;
    long const faults_before = minor_faults();
    for (auto _ : bench) {
        request.request.headers[0].second = "bytes=" + std::to_string(offset) + "-";
        offset = (offset + range_size) % range_file_size;
        if (auto response = serve_file_range(request, file); !response || response->body.size() != range_size) {
            bench.SkipWithError("the range was not answered");
            break;
        }
    }
    bench.counters["page_faults_per_answer"]
        = static_cast<double>(minor_faults() - faults_before) / static_cast<double>(bench.iterations());
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * range_size));
}
BENCHMARK(BM_RangeAnswer8MiB)->Unit(benchmark::kMicrosecond);

// The floor the range answer is measured against: the same ranges read with pread, each into
// a fresh buffer let go before the next, as an answer's body is.
void BM_Pread8MiBBaseline(benchmark::State& bench)
{
    ScratchDir dir("bench");
    auto path = write_range_file(dir);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t offset = 0;
    long const faults_before = minor_faults();
    for (auto _ : bench) {
        std::string buffer;
        buffer.resize_and_overwrite(range_size, [&](char* data, std::size_t size) {
            std::size_t done = 0;
            while (done < size) {
                auto got = pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
                if (got <= 0)
                    break;
                done += static_cast<std::size_t>(got);
            }
            return done;
        });
        benchmark::DoNotOptimize(buffer.data());
        offset = (offset + range_size) % range_file_size;
    }
    close(fd);
    bench.counters["page_faults_per_answer"]
        = static_cast<double>(minor_faults() - faults_before) / static_cast<double>(bench.iterations());
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * range_size));
}
BENCHMARK(BM_Pread8MiBBaseline)->Unit(benchmark::kMicrosecond);

}
