#pragma once

// The child process a job is running, so that a cancel request can end it.

#include "platform/process.hpp"

#include <mutex>
#include <optional>

namespace morvane {

struct ChildProcessSlot {
    std::mutex lock;
    std::optional<ChildProcess> child;
};

}
