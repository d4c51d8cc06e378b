// Peak memory of the API pipe while it answers a whole file: a small one, then a sparse
// 2 GiB one. The answer is streamed, so the peak must not grow with the file; the printed
// ratio is the share of the extra file size that showed up in the peak (limit 0.01).
#include "pipe_process.hpp"
#include "store/identifiers.hpp"
#include "support/scratch_dir.hpp"

#include "json/json.hpp"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace morvane;
using morvane::testing::ScratchDir;
namespace fs = std::filesystem;

namespace {

struct Served {
    bool ok { false };
    uint64_t answer_bytes { 0 };
    double peak_rss_mib { 0 };
};

// Serves the video folder's render of `size` bytes (a hole, so it costs no disk) through a
// fresh pipe, drains the answer and takes the pipe's own peak from wait4.
Served serve_render(ScratchDir const& scratch, uint64_t size)
{
    auto const root = scratch / "channels";
    auto const video = root / "Travel" / "1. Trip";
    fs::create_directories(video);
    std::ofstream(video / "render.mp4").close();
    fs::resize_file(video / "render.mp4", size);
    auto child = bench::spawn_api_pipe(scratch, root);
    if (!child)
        return {};
    auto const uri = "/channels/" + folder_id("Travel") + "/videos/" + folder_id("1. Trip") + "/editor/videos/"
        + media_id("render.mp4") + "/file";
    auto input = child->take_stdin();
    auto output = child->take_stdout();
    (void)write_all(input.get(), to_compact_json(Json { { "id", 1 }, { "method", "GET" }, { "uri", uri } }) + "\n");
    input.reset();

    Served served;
    std::string head;
    std::vector<char> buffer(1 << 20);
    ssize_t got = 0;
    while ((got = ::read(output.get(), buffer.data(), buffer.size())) > 0) {
        if (head.size() < 64)
            head.append(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(got), 64));
        served.answer_bytes += static_cast<uint64_t>(got);
    }
    int status = 0;
    rusage usage {};
    if (::wait4(child->pid(), &status, 0, &usage) != child->pid())
        return {};
    served.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && head.find("\"status\":200") != std::string::npos
        && served.answer_bytes > size / 3 * 4;
    served.peak_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return served;
}

}

static void BM_WholeFileAnswerPeakMemory(benchmark::State& state)
{
    constexpr uint64_t small = 16ull << 20;
    constexpr uint64_t large = 2ull << 30;
    Served small_run;
    Served large_run;
    for (auto _ : state) {
        ScratchDir small_scratch("bench");
        small_run = serve_render(small_scratch, small);
        ScratchDir large_scratch("bench");
        large_run = serve_render(large_scratch, large);
    }
    if (!small_run.ok || !large_run.ok) {
        state.SkipWithError("the pipe did not answer the file");
        return;
    }
    state.counters["peak_mib_16MiB_file"] = small_run.peak_rss_mib;
    state.counters["peak_mib_2GiB_file"] = large_run.peak_rss_mib;
    state.counters["growth_per_file_byte"]
        = (large_run.peak_rss_mib - small_run.peak_rss_mib) / (static_cast<double>(large - small) / (1 << 20));
    state.counters["limit"] = 0.01;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large));
}
BENCHMARK(BM_WholeFileAnswerPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);
