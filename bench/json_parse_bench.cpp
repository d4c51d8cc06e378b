// The facade's parse against the library's plain parse of the same bytes: a long array of
// small objects (an editor project of a long video) and one object with many keys. The
// facade must keep at least half the plain parse's speed; each facade run prints its ratio.
#include "json/json.hpp"
#include <benchmark/benchmark.h>
#include <chrono>

using namespace morvane;

namespace {

std::string long_array_text()
{
    std::string text = "[";
    for (int i = 0; i < 80000; ++i) {
        if (i > 0)
            text += ',';
        text += R"({"id":"clip-)" + std::to_string(i) + R"(","track":"main","start":)" + std::to_string(i * 1.25)
            + R"(,"duration":2.5,"muted":false,"text":"Сцена )" + std::to_string(i) + R"("})";
    }
    return text + "]";
}

std::string wide_object_text()
{
    std::string text = "{";
    for (int i = 0; i < 20000; ++i) {
        if (i > 0)
            text += ',';
        text += "\"key-" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

double seconds_of(auto&& work)
{
    auto const start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Plain parse time over facade parse time, best of a few rounds each: 1 is the same speed,
// and the limit is 0.5.
double speed_ratio(std::string const& text)
{
    double plain = 1e9;
    double facade = 1e9;
    for (int round = 0; round < 3; ++round) {
        plain = std::min(plain, seconds_of([&] { benchmark::DoNotOptimize(Json::parse(text)); }));
        facade = std::min(facade, seconds_of([&] { benchmark::DoNotOptimize(parse_json(text)); }));
    }
    return plain / facade;
}

// Each text is made once per run, outside the timed loop.
void BM_Parse(benchmark::State& state, std::string (*make_text)())
{
    auto const text = make_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_json(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["speed_vs_plain"] = speed_ratio(text);
    state.counters["limit"] = 0.5;
}

// The library's ordered object searches its keys on every insert: on the wide object the
// plain parse is the slow one.
void BM_PlainParse(benchmark::State& state, std::string (*make_text)())
{
    auto const text = make_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(BM_Parse, LongArray, long_array_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainParse, LongArray, long_array_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, WideObject, wide_object_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainParse, WideObject, wide_object_text)->Unit(benchmark::kMillisecond);

}
