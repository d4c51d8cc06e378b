#pragma once

// The built API pipe for benchmarks that measure it from outside, as its users drive it.

#include "platform/process.hpp"
#include "support/scratch_dir.hpp"

#include <expected>
#include <filesystem>
#include <system_error>

namespace morvane::bench {

// The pipe beside the benchmark program, its per-user folders below `scratch` and
// `channels` as its channels folder; standard input and output are piped.
std::expected<ChildProcess, std::error_code> spawn_api_pipe(
    testing::ScratchDir const& scratch, std::filesystem::path const& channels);

}
