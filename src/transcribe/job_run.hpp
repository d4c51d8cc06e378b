#pragma once

// The body of one transcription job: wait for the install lock, install the private
// speech-recognition environment when it is missing, run the worker (once more on the
// CPU after a failed GPU run) and save the stamped script.

#include "transcribe/child_slot.hpp"
#include "transcribe/transcription_state.hpp"
#include "transcribe/worker_protocol.hpp"

#include <atomic>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

struct TranscriptionOutcome {
    std::expected<WorkerSuccess, std::string> value { std::unexpected(std::string()) };
    // Set once the transcript is being stored; from then on a cancel no longer counts.
    bool saving_began { false };
};

TranscriptionOutcome run_transcription(TranscriptionState& state, std::string const& key,
    std::atomic<bool> const& cancel, ChildProcessSlot& slot, TranscriptionRequest const& request);

// The interpreter exists and env/.qem-ready holds "1" (white space around it allowed).
bool environment_installed(std::filesystem::path const& home);

// The `lib` folders of the NVIDIA packages installed into the environment, sorted.
std::vector<std::filesystem::path> nvidia_library_dirs(std::filesystem::path const& env);

}
