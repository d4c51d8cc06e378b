#pragma once

// The shared transcription state: one record per video that has had a job, and the
// install lock that lets one job work at a time.

#include "json/json.hpp"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace morvane {

// The child process a job is running, so that a cancel can end it. Defined with the
// process runner.
struct ChildProcessSlot;

struct TranscriptionJob {
    std::string id;
    std::string status; // "running", "done", "cancelled", "error"
    std::string stage;  // already translated
    std::optional<double> progress;
    std::optional<std::string> error;
    std::optional<std::string> result;
    std::optional<Json> stats;
    std::string created_at;
    std::optional<std::string> finished_at;

    // Shared by every copy of the record, so a copy still acts on the live job.
    std::shared_ptr<std::atomic<bool>> cancel_flag;
    std::shared_ptr<ChildProcessSlot> child_slot;
};

struct TranscriptionState {
    explicit TranscriptionState(std::filesystem::path home)
        : home(std::move(home))
    {
    }

    std::filesystem::path home;
    std::mutex jobs_lock;
    std::map<std::string, TranscriptionJob> jobs; // key: channel id + "/" + video id
    std::mutex install_lock;
};

}
