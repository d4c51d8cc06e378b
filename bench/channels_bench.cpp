// The natural order of 10,000 mixed names, and the channel list of a channels folder with
// 1,000 channels read again after the first listing has completed their files (the first
// listing writes; every later one, the one the page repeats, only reads).
#include "files/json_file.hpp"
#include "store/channels.hpp"
#include "support/scratch_dir.hpp"
#include "text/natural_order.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace morvane;
using morvane::testing::ScratchDir;

namespace {

// Names as users give them: mixed case, Cyrillic and Latin, numbered episodes.
std::vector<std::string> mixed_names(std::size_t count)
{
    std::mt19937 random(42);
    std::vector<std::string> const stems { "Епізод ", "episode ", "Випуск_", "Clip", "Огляд ", "Vlog-" };
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(stems[random() % stems.size()] + std::to_string(random() % 5000) + (i % 3 ? ".mp4" : " Фінал"));
    return names;
}

struct ChannelsRoot {
    ScratchDir scratch { "bench-channels" };
    std::filesystem::path path = scratch.path();
    explicit ChannelsRoot(int channels)
    {
        for (int i = 0; i < channels; ++i) {
            auto const folder = path / ("Канал " + std::to_string(i));
            std::filesystem::create_directory(folder);
            (void)write_json_file(folder / "settings.json",
                Json { { "name", "Канал " + std::to_string(i) }, { "image", nullptr },
                    { "createdAt", "2026-01-01T00:00:00.000Z" }, { "updatedAt", "2026-01-01T00:00:00.000Z" } });
        }
    }
};

}

static void BM_NaturalSort10000(benchmark::State& state)
{
    auto const names = mixed_names(10000);
    for (auto _ : state) {
        auto sorted = names;
        sort_natural(sorted, [](std::string const& name) -> std::string_view { return name; });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_NaturalSort10000)->Unit(benchmark::kMillisecond);

// A listing after the first: every entry and channel file is complete, nothing is written.
static void BM_ListChannels1000(benchmark::State& state)
{
    ChannelsRoot root(1000);
    (void)list_channels_sorted(root.path);
    for (auto _ : state) {
        auto channels = list_channels_sorted(root.path);
        benchmark::DoNotOptimize(channels);
    }
}
BENCHMARK(BM_ListChannels1000)->Unit(benchmark::kMillisecond);
