#pragma once

// Whether an NVIDIA GPU is present: `nvidia-smi -L` ran, exited 0 and printed something.

#include "transcribe/child_slot.hpp"

#include <chrono>

namespace morvane {

inline constexpr std::chrono::milliseconds gpu_probe_time_limit { std::chrono::seconds(15) };

// Any failure, the time limit included, means no GPU; it is never reported.
bool probe_gpu(ChildProcessSlot& slot, std::chrono::milliseconds time_limit = gpu_probe_time_limit);

}
