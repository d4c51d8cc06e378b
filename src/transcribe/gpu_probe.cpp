/*
 * Checks for an NVIDIA GPU by running nvidia-smi -L in the job's child slot, so a cancel can end
 * the probe.
 */
#include "transcribe/gpu_probe.hpp"

#include "transcribe/child_run.hpp"

namespace morvane {

bool probe_gpu(ChildProcessSlot& slot, std::chrono::milliseconds time_limit)
{
    ProcessSpec command {
        .program = "nvidia-smi",
        .args = { "-L" },
        .env = {},
        .stdin_mode = StreamMode::Null,
        .stdout_mode = StreamMode::Pipe,
        .stderr_mode = StreamMode::Pipe,
    };
    auto run = run_child_in_slot(command, slot, time_limit);
    // Empty output counts as no GPU even when the exit code is 0.
    return run && !run->timed_out && run->exit_code == 0 && !run->out_lines.empty();
}

}
