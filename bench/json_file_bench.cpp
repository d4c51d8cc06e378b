// Saving and reading an editor project of about 1 MiB (7,500 clips) as the program does it:
// the write is the safe one (temporary file, sync, rename) every save makes, the read parses
// the file whole with the facade's checks.
#include "files/json_file.hpp"
#include "support/scratch_dir.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>

using namespace morvane;
using morvane::testing::ScratchDir;

namespace {

// About 1 MiB once pretty-printed: an editor-like document of many small clips.
Json large_document()
{
    Json clips = Json::array();
    for (int i = 0; clips.size() < 7500; ++i) {
        Json clip = Json::object();
        clip["id"] = "clip-" + std::to_string(i);
        clip["track"] = i % 4;
        clip["start"] = i * 1.25;
        clip["text"] = "Сцена " + std::to_string(i) + ": текст субтитрів";
        clips.push_back(std::move(clip));
    }
    return Json { { "version", 1 }, { "clips", std::move(clips) } };
}

}

static void BM_WriteJsonFile(benchmark::State& state)
{
    ScratchDir folder("bench");
    auto const document = large_document();
    auto const target = folder / "editor.json";
    for (auto _ : state) {
        if (!write_json_file(target, document))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(target)));
}
BENCHMARK(BM_WriteJsonFile)->Unit(benchmark::kMillisecond);

static void BM_ReadJsonObjectFile(benchmark::State& state)
{
    ScratchDir folder("bench");
    auto const target = folder / "editor.json";
    if (!write_json_file(target, large_document()))
        state.SkipWithError("write failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(read_json_object_file(target));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(target)));
}
BENCHMARK(BM_ReadJsonObjectFile)->Unit(benchmark::kMillisecond);
