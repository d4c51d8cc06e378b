#pragma once

// The shared transcription state: one record per video that has had a job, and the
// install lock that lets one job work at a time.

#include "error/app_error.hpp"

#include "json/json.hpp"
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace morvane {

// The child process a job is running, so that a cancel can end it (child_slot.hpp).
struct ChildProcessSlot;

struct TranscriptionJob {
    std::string id;
    std::string status; // "running", "done", "cancelled", "error"
    std::string stage; // already translated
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

// Stores a finished job's stamped script as the video's transcript (and nothing else),
// under the video's lock. Arguments: the channels folder, channel id, video id, script.
using TranscriptSaver = std::function<Result<void>(
    std::filesystem::path const&, std::string const&, std::string const&, std::string const&)>;

struct TranscriptionState {
    explicit TranscriptionState(std::filesystem::path home, TranscriptSaver saver = {})
        : home(std::move(home))
        , save_transcript(std::move(saver))
    {
    }

    std::filesystem::path home;
    std::mutex jobs_lock;
    std::map<std::string, TranscriptionJob> jobs; // key: channel id + "/" + video id
    // Timed, so that a job waiting for it still notices a cancel.
    std::timed_mutex install_lock;
    TranscriptSaver save_transcript;
};

// The record changes a running job makes under `key`: replace the stage (clearing the
// progress), or set the progress; nothing happens when there is no such job.
void set_job_stage(TranscriptionState& state, std::string const& key, std::string const& stage);
void set_job_progress(TranscriptionState& state, std::string const& key, double progress);

// The inputs of one job, taken when it starts.
struct TranscriptionRequest {
    std::string base_folder; // untrimmed, as stored
    std::string channel_id;
    std::string video_id;
    std::filesystem::path audio_path;
    std::string script;
    std::string whisper_model; // untrimmed
    std::string whisper_language; // untrimmed
    bool delete_audio { false };
    // Where the uv archive and its checksum are fetched from.
    std::string uv_base;
};

}
