#pragma once

// Transcription jobs: starting one per video (each on a thread of its own), reading a
// job's record, cancelling it, and the record changes a running job makes.

#include "error/app_error.hpp"
#include "transcribe/transcription_state.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

std::string job_key(std::string_view channel_id, std::string_view video_id);

// Starts the job of the request's video and gives its new record, or 409
// `transcribeRunning` while the video's job runs (a temporary audio file is then
// deleted). The running check and the new record are one locked step. A thread that
// cannot start withdraws the record again.
Result<TranscriptionJob> start_transcription(
    std::shared_ptr<TranscriptionState> const& state, TranscriptionRequest request);

// A copy of the video's record (sharing its cancel flag and child slot), or nothing.
std::optional<TranscriptionJob> get_transcription_job(
    TranscriptionState& state, std::string_view channel_id, std::string_view video_id);

// Sets the cancel flag of a running job and ends the child it is running. Never fails.
void cancel_transcription(TranscriptionState& state, std::string_view channel_id, std::string_view video_id);

TranscriptionJob clone_job(TranscriptionJob const& job);

// The body of a job's thread: runs the job, then writes its final status.
void run_job_thread(
    std::shared_ptr<TranscriptionState> state, std::string key, TranscriptionJob job, TranscriptionRequest request);

}
