// Translating a message: a key found in the current language, a key found nowhere (it falls
// back to the key itself), and a message with named arguments.
#include "i18n/translate.hpp"

#include <benchmark/benchmark.h>

using namespace morvane;

static void BM_Translate(benchmark::State& state)
{
    set_current_language(Language::Uk);
    for (auto _ : state)
        benchmark::DoNotOptimize(translate("transcribe.installingGpu"));
}
BENCHMARK(BM_Translate);

static void BM_TranslateFallsBackToTheKey(benchmark::State& state)
{
    set_current_language(Language::Uk);
    for (auto _ : state)
        benchmark::DoNotOptimize(translate("no.such.message.key"));
}
BENCHMARK(BM_TranslateFallsBackToTheKey);

static void BM_TranslateWithArgs(benchmark::State& state)
{
    set_current_language(Language::En);
    for (auto _ : state)
        benchmark::DoNotOptimize(translate_with_args("textTooLong", { { "label", "Script" }, { "max", 100000 } }));
}
BENCHMARK(BM_TranslateWithArgs);
