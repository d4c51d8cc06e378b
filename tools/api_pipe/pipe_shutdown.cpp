#include "pipe_shutdown.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace morvane::pipe {

void wait_for_transcription_jobs(TranscriptionState& state)
{
    // The jobs run on detached threads with no completion signal of their own; their
    // records are the one place their state shows.
    while (true) {
        {
            std::lock_guard guard(state.jobs_lock);
            if (std::ranges::none_of(state.jobs, [](auto const& entry) { return entry.second.status == "running"; }))
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}
