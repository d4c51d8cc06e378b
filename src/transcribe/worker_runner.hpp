#pragma once

// One run of the speech-recognition worker: parameters on its standard input, its JSON
// lines followed into the job's record, the tail of its error stream kept for failures.

#include "transcribe/child_slot.hpp"
#include "transcribe/worker_protocol.hpp"

#include "json/json.hpp"
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

struct TranscriptionState;

struct WorkerLaunch {
    std::filesystem::path python;
    std::filesystem::path script;
    std::filesystem::path models_dir; // HF_HOME
    // Folders of the NVIDIA libraries, put in front of LD_LIBRARY_PATH (the loader reads
    // it only when the process starts).
    std::vector<std::filesystem::path> library_dirs;
};

std::expected<WorkerSuccess, WorkerFailure> run_whisper_worker(TranscriptionState& state, std::string const& key,
    ChildProcessSlot& slot, WorkerLaunch const& launch, Json const& params, std::string const& model_name);

}
