/*
 * Writes a config naming `channels` as the base folder, then spawns the pipe program that sits
 * beside the running benchmark, with its home, data and config folders all below `scratch`.
 */
#include "pipe_process.hpp"

#include "json/json.hpp"

namespace morvane::bench {

namespace fs = std::filesystem;

std::expected<ChildProcess, std::error_code> spawn_api_pipe(
    testing::ScratchDir const& scratch, fs::path const& channels)
{
    fs::create_directories(scratch / "config");
    testing::write_bytes(scratch / "config/config.json", to_compact_json(Json { { "baseFolder", channels.string() } }));
    std::error_code ignored;
    // On failure `self` is empty, so the program path is the bare name.
    auto const self = fs::read_symlink("/proc/self/exe", ignored);
    return spawn_process(ProcessSpec {
        .program = self.parent_path() / "morvane-api-pipe",
        .env = { { "HOME", scratch.path().string() }, { "XDG_DATA_HOME", (scratch / "data").string() },
            { "XDG_CONFIG_HOME", (scratch / "xdg").string() },
            { "MORVANE_CONFIG_DIR", (scratch / "config").string() } },
        .stdin_mode = StreamMode::Pipe,
        .stdout_mode = StreamMode::Pipe,
    });
}

}
