#pragma once

// Runs one child of a job to its end while it lies in the job's child slot, where a
// cancel request can end it. Its piped output streams are drained by reader threads.

#include "platform/process.hpp"
#include "transcribe/child_slot.hpp"

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

struct ChildRun {
    int exit_code { -1 }; // -1 when asking for the child's state failed
    bool timed_out { false }; // ended by the time limit
    std::vector<std::string> out_lines;
    std::vector<std::string> err_lines;
};

inline constexpr std::chrono::milliseconds child_poll_interval { 200 };

struct SlotWait {
    int exit_code { -1 }; // -1 when asking for the child's state failed or the slot was empty
    bool timed_out { false };
};

// Waits for the child lying in `slot` to end. It stays there while it runs, so a cancel
// can still end it; the slot is empty afterwards. At the time limit the child is ended.
SlotWait wait_in_slot(ChildProcessSlot& slot, std::optional<std::chrono::milliseconds> time_limit = {});

// Fails only when the child (or a reader thread) cannot be started; then the text says why.
std::expected<ChildRun, std::string> run_child_in_slot(
    ProcessSpec const& command, ChildProcessSlot& slot, std::optional<std::chrono::milliseconds> time_limit = {});

}
