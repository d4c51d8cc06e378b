// Voice-over of a 100,000-character script: cutting it into the service's chunks, and the
// whole synthesis against a loopback stand-in that answers at once with a small piece of
// audio, so the figure is the client's own work (requests, joining, the WAV), never the
// service's speed or the network's.
#include "elevenlabs/speech_text.hpp"
#include "elevenlabs/synthesis.hpp"
#include "support/http_test_server.hpp"
#include "text/unicode_text.hpp"

#include <benchmark/benchmark.h>
#include <string>

using namespace morvane;
using morvane::testing::HttpTestServer;
using morvane::testing::TestRequest;
using morvane::testing::TestResponse;

namespace {

// 100,000 characters of mixed Ukrainian and English prose: paragraphs of sentences, and
// one paragraph long enough to be cut into sentences.
std::string long_script()
{
    std::string script;
    std::size_t characters = 0;
    int sentence = 0;
    while (characters < 100000) {
        std::string line
            = sentence % 2 ? "Річка тече повз старий млин номер " : "The river runs past the old mill number ";
        line += std::to_string(sentence) + (sentence % 7 == 0 ? "… " : ". ");
        characters += count_code_points(line);
        script += line;
        ++sentence;
        if (sentence % (sentence < 200 ? 20 : 400) == 0)
            script += "\n";
    }
    return script;
}

// A chunk's audio as the service might send it, small enough to keep the measure on the
// client's own work.
TestResponse fake_speech(TestRequest const& request)
{
    if (request.path() == "/v1/user/subscription")
        return TestResponse::json(R"({"tier":"pro"})");
    return TestResponse {
        .status = 200, .headers = { { "Content-Type", "audio/pcm" } }, .body = std::string(256 * 1024, '\x11')
    };
}

void BM_SplitSpeechText(benchmark::State& state)
{
    auto script = long_script();
    for (auto _ : state)
        benchmark::DoNotOptimize(split_speech_text(script));
}
BENCHMARK(BM_SplitSpeechText);

void BM_SynthesizeAgainstLoopback(benchmark::State& state)
{
    auto script = long_script();
    HttpTestServer server(fake_speech);
    ElevenLabsClient client(server.base_url());
    SpeechRequest voice { .voice_id = "voice", .model_id = "model", .stability = 0.5, .similarity_boost = 0.75 };
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto wav = elevenlabs_synthesize(client, "key", voice, script);
        if (!wav) {
            state.SkipWithError(wav.error().message.c_str());
            break;
        }
        bytes = wav->size();
    }
    state.counters["chunks"] = static_cast<double>(split_speech_text(script).size());
    state.counters["wav_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SynthesizeAgainstLoopback)->Unit(benchmark::kMillisecond);

}
