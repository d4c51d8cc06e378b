/*
 * Updates a running job's record under jobs_lock; both functions do nothing for an unknown key,
 * and a new stage clears the progress of the previous one.
 */
#include "transcribe/transcription_state.hpp"

namespace morvane {

void set_job_stage(TranscriptionState& state, std::string const& key, std::string const& stage)
{
    std::lock_guard guard(state.jobs_lock);
    auto found = state.jobs.find(key);
    if (found == state.jobs.end())
        return;
    found->second.stage = stage;
    found->second.progress.reset();
}

void set_job_progress(TranscriptionState& state, std::string const& key, double progress)
{
    std::lock_guard guard(state.jobs_lock);
    auto found = state.jobs.find(key);
    if (found != state.jobs.end())
        found->second.progress = progress;
}

}
