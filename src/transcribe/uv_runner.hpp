#pragma once

// Runs one prepared uv command as a child of the job and turns its end into nothing
// (success) or a message for the user.

#include "platform/process.hpp"
#include "transcribe/child_slot.hpp"

#include <atomic>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

// UV_PYTHON_INSTALL_DIR and UV_CACHE_DIR, both inside the transcription folder.
std::vector<std::pair<std::string, std::string>> uv_environment(std::filesystem::path const& home);

// Standard output goes to the null device, the error stream is kept for the message.
std::expected<void, std::string> run_uv(std::filesystem::path const& uv, std::vector<std::string> args,
    std::vector<std::pair<std::string, std::string>> env, std::atomic<bool> const& cancel, ChildProcessSlot& slot);

// The last five non-blank error lines joined by "\n".
std::string uv_error_detail(std::vector<std::string> const& err_lines);

}
