#include "api/app_state.hpp"
#include "api/router.hpp"
#include "api/uploads.hpp"
#include "files/json_file.hpp"
#include "files/text_file.hpp"
#include "store/identifiers.hpp"
#include "store/videos.hpp"
#include "support/scratch_dir.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

using namespace morvane;
using morvane::testing::ScratchDir;
namespace fs = std::filesystem;

// The channel list's cost on a channel of 1,000 videos, a whole render's upload, and range
// answers of a 2 GiB render, each through the router as the page asks for them.

namespace {

// A channels folder with one channel "Канал" and `videos` complete video folders.
struct VideosRoot {
    ScratchDir scratch { "bench-videos" };
    fs::path path = scratch.path();
    fs::path channel = path / "Канал";
    AppState state;

    explicit VideosRoot(int videos)
    {
        fs::create_directory(channel);
        for (int i = 1; i <= videos; ++i) {
            auto const folder = channel / (std::to_string(i) + ". Відео " + std::to_string(i));
            fs::create_directory(folder);
            (void)write_json_file(folder / "settings.json",
                Json { { "title", "Відео " + std::to_string(i) }, { "thumbnail", nullptr }, { "uploaded", i % 4 == 0 },
                    { "createdAt", "2026-01-01T00:00:00.000Z" }, { "updatedAt", "2026-01-01T00:00:00.000Z" } });
            (void)write_text_file(folder / "text.txt", std::string(2000, 's'));
            (void)write_text_file(folder / "transcription.txt", "[00:00] " + std::string(2000, 't'));
        }
        Config config;
        config.base_folder = path.string();
        state.config = std::make_unique<ConfigStore>(path / "config.json", path / "secret.key", config);
        state.transcription = std::make_shared<TranscriptionState>(path / "whisper");
        state.uploads = std::make_shared<PendingUploads>();
        state.base_url = "api://localhost";
    }

    std::string channel_id() const { return folder_id("Канал"); }
    std::string first_video() const { return folder_id("1. Відео 1"); }

    HttpResponse send(std::string method, std::string uri, std::string body = {}, HeaderList headers = {})
    {
        return route_request(
            state, HttpRequest { std::move(method), std::move(uri), std::move(headers), std::move(body) });
    }
};

}

// GET /channels/{c}/videos: every folder read (settings and three texts), sorted, answered.
static void BM_ListChannelOf1000Videos(benchmark::State& state)
{
    VideosRoot root(1000);
    auto const uri = "/channels/" + root.channel_id() + "/videos";
    for (auto _ : state) {
        auto response = root.send("GET", uri);
        if (response.status != 200)
            state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(response.body.data());
    }
}
BENCHMARK(BM_ListChannelOf1000Videos)->Unit(benchmark::kMillisecond);

// A 256 MiB render uploaded as the render does it: 16 MiB chunks through the router at
// forward offsets into a fresh upload, then the finish, which syncs the file to disk and
// stores it under the video's title. Each iteration is one whole upload into a new file, so
// the figure includes the file's growth and the sync; the stored render is removed between
// uploads, outside the timing.
static void BM_UploadRender256MiB(benchmark::State& state)
{
    VideosRoot root(1);
    auto const base = "/channels/" + root.channel_id() + "/videos/" + root.first_video() + "/editor/render";
    std::string const chunk(16 * 1024 * 1024, 'v');
    constexpr uint64_t render_size = uint64_t { 256 } << 20;
    for (auto _ : state) {
        auto const opened = root.send("POST", base);
        auto const id = parse_json(opened.body).value_or(Json::object()).value("id", "");
        for (uint64_t offset = 0; offset < render_size; offset += chunk.size()) {
            if (root.send("PUT", base + "/" + id + "?position=" + std::to_string(offset), chunk).status != 204) {
                state.SkipWithError("chunk refused");
                return;
            }
        }
        if (root.send("POST", base + "/" + id + "/finish").status != 201) {
            state.SkipWithError("finish refused");
            return;
        }
        state.PauseTiming();
        for (auto const& entry : fs::directory_iterator(root.channel / "1. Відео 1"))
            if (entry.path().extension() == ".mp4")
                fs::remove(entry.path());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * render_size));
}
BENCHMARK(BM_UploadRender256MiB)->Unit(benchmark::kMillisecond);

// A 2 GiB render (sparse): an open range answers at most 8 MiB, a closed one only itself,
// so memory stays flat whatever the file's size.
static void BM_RangeOf2GiBRender(benchmark::State& state)
{
    VideosRoot root(1);
    auto const render = root.channel / "1. Відео 1" / "render.mp4";
    if (FILE* file = std::fopen(render.c_str(), "wb")) {
        std::fclose(file);
        fs::resize_file(render, uint64_t { 2 } << 30);
    }
    auto const uri = "/channels/" + root.channel_id() + "/videos/" + root.first_video() + "/editor/videos/"
        + media_id("render.mp4") + "/file";
    std::string const range = state.range(0) ? "bytes=1073741824-" : "bytes=1073741824-1074790399";
    for (auto _ : state) {
        auto response = root.send("GET", uri, {}, { { "Range", range } });
        if (response.status != 206 || response.body.size() > 8 * 1024 * 1024)
            state.SkipWithError("range answer too large or refused");
        benchmark::DoNotOptimize(response.body.data());
    }
}
BENCHMARK(BM_RangeOf2GiBRender)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
