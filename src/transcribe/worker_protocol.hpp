#pragma once

// The worker's line protocol without any I/O: its parameters, what each output line
// does to a run, the error-stream tail, and the failure text made from them.

#include "json/json.hpp"
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

struct TranscriptionRequest;

// The parameters object, keys in protocol order; `device` is "auto".
Json worker_params(TranscriptionRequest const& request, std::filesystem::path const& models_dir);
// The model name the worker is told to load: the setting trimmed, else "large-v3".
std::string worker_model_name(std::string_view setting);

struct WorkerSuccess {
    std::string script;
    Json stats; // sentences, matched, total, device
};

struct WorkerFailure {
    std::string message; // fit for the user
    std::string device; // the last device the worker reported; empty when none
};

// What a run has seen so far.
struct WorkerRunState {
    std::string device;
    std::optional<WorkerSuccess> result;
    std::optional<std::string> error_message;
};

// Where a line's stage and progress go: the job's record.
struct WorkerEffects {
    std::function<void(std::string const& stage_text)> set_stage;
    std::function<void(double progress)> set_progress;
};

// Applies one output line: device, stage, progress, result, error code, error, in that
// order. Lines that are not JSON objects change nothing.
void apply_worker_line(
    std::string_view line, std::string const& model_name, WorkerRunState& run, WorkerEffects const& effects);

// The last 15 lines of the worker's error stream.
class StderrTail {
public:
    static constexpr size_t max_lines = 15;
    void push(std::string_view line);
    std::string text() const; // joined by "\n"

private:
    std::deque<std::string> m_lines;
};

// The user's message for a failed run: the worker's own error, else the last non-blank
// error-stream line, else the generic process failure, inside `transcribe.failed`.
std::string worker_failure_message(WorkerRunState const& run, std::string_view stderr_tail);

}
