// The scene steps on a long video of 2,000 scenes: parsing a pasted chat answer, laying its
// prompts onto the scene list by their sentences' words, and matching a gallery's file names
// to the scenes.
#include "scenes/media_matching.hpp"
#include "scenes/prompt_matching.hpp"
#include "scenes/scene_script.hpp"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace morvane;

namespace {

// Both the pasted answer and the scene list number their scenes 1 to this count, so they cover the
// same numbers.
constexpr int scene_count = 2000;

// Minutes, the separator, then seconds padded to two digits, so 125 seconds with '-' gives "2-05";
// minutes are never padded, and 3 seconds gives "0-03".
std::string clock_text(int seconds, char separator)
{
    auto two = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    return std::to_string(seconds / 60) + separator + two(seconds % 60);
}

// An answer as a chat writes it: a heading, then one decorated block per scene.
std::string pasted_answer()
{
    // A heading before the first "---" and a closing line after the last block surround the scene
    // blocks, as a chat's answer does.
    std::string answer = "Here are the prompts for your script.\n\n";
    for (int i = 1; i <= scene_count; ++i) {
        answer += "---\n**IMAGE #" + std::to_string(i) + "**\n";
        answer += "**Sentence:** The river runs past the old mill number " + std::to_string(i) + ".\n";
        answer += "**ImagePrompt:** A wide shot of a river at dawn, mist over the water,\n";
        answer += "soft light, scene " + std::to_string(i) + "\n\n";
        answer += "**ImageAnimationPrompt:** slow pan from left to right\n";
    }
    return answer + "---\nLet me know if you want changes.\n";
}

std::vector<Json> scene_list()
{
    std::vector<Json> scenes;
    for (int i = 1; i <= scene_count; ++i) {
        // Key and start share the clock text but differ in separator, and odd scenes get a half
        // second: scene 1 is key "0-03", start "0:03.5"; scene 2 is "0-06", "0:06".
        scenes.push_back(Json { { "number", i }, { "key", clock_text(i * 3, '-') },
            { "start", clock_text(i * 3, ':') + (i % 2 ? ".5" : "") }, { "text", "The river runs past the mill." } });
    }
    return scenes;
}

std::vector<std::string> file_names()
{
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        // Four kinds of name in turn: clock names in the keys' format ("0-00.png",
        // "0-03.5_1.mp4"), numbered scene names and plain names; the modulo wraps clock times
        // below 6000 seconds.
        switch (i % 4) {
        case 0:
            names.push_back(clock_text(i * 3 % 6000, '-') + ".png");
            break;
        case 1:
            names.push_back(clock_text(i * 3 % 6000, '-') + ".5_" + std::to_string(i) + ".mp4");
            break;
        case 2:
            names.push_back("scene " + std::to_string(i % 2500) + ".jpg");
            break;
        default:
            names.push_back("cover picture " + std::to_string(i) + " final.webp");
        }
    }
    return names;
}

void parse_pasted_answer(benchmark::State& state)
{
    auto const answer = pasted_answer();
    for (auto _ : state) {
        auto parsed = parse_scene_script(answer);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(parse_pasted_answer)->Unit(benchmark::kMillisecond);

void lay_prompts_by_words(benchmark::State& state)
{
    auto const parsed = parse_scene_script(pasted_answer());
    Json const scenes(scene_list());
    for (auto _ : state) {
        // A fresh copy each round starts every round from the same list; the copy is timed too.
        Json copy = scenes;
        apply_parsed_prompts(copy, parsed, true);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(lay_prompts_by_words)->Unit(benchmark::kMillisecond);

void match_file_names(benchmark::State& state)
{
    auto const scenes = scene_list();
    auto const names = file_names();
    for (auto _ : state) {
        auto matches = match_names_to_scenes(scenes, names);
        benchmark::DoNotOptimize(matches);
    }
    // Items are file names, 5,000 per round.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(match_file_names)->Unit(benchmark::kMillisecond);

}
