/*
 * Keeps one job record per video in the shared state's map and runs each job on a detached thread
 * of its own. start_transcription checks for a running job and inserts the new record in one
 * locked step, then hands a copy of that record to run_job_thread. When run_transcription returns,
 * run_job_thread writes the final status back, but only if the map still holds a record with the
 * same id. Copies share the cancel flag and child slot through shared pointers, so
 * cancel_transcription can act on the live job through a copy. An audio file marked for deletion
 * is removed on a refusal, on a failed thread start and when a job ends.
 */
#include "transcribe/transcription_jobs.hpp"

#include "i18n/translate.hpp"
#include "platform/uuid.hpp"
#include "text/rfc3339.hpp"
#include "transcribe/child_slot.hpp"
#include "transcribe/job_run.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace morvane {

namespace {

    std::string now_text()
    {
        return format_timestamp(std::chrono::system_clock::now());
    }

    void delete_quietly(std::filesystem::path const& path)
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

}

// For example, channel "c1" and video "v9" give the key "c1/v9".
std::string job_key(std::string_view channel_id, std::string_view video_id)
{
    std::string key(channel_id);
    key += '/';
    key += video_id;
    return key;
}

// The shared_ptr members are copied as pointers, so the clone shares its cancel flag and child
// slot with the original.
TranscriptionJob clone_job(TranscriptionJob const& job)
{
    return job;
}

Result<TranscriptionJob> start_transcription(
    std::shared_ptr<TranscriptionState> const& state, TranscriptionRequest request)
{
    auto key = job_key(request.channel_id, request.video_id);
    auto& transcription = *state;

    TranscriptionJob job;
    bool running;
    {
        // The running check and the insert happen under one lock, so two starts for the same video
        // cannot both pass the check.
        std::lock_guard guard(transcription.jobs_lock);
        auto existing = transcription.jobs.find(key);
        // Only a "running" record refuses a start; a done, cancelled or failed record is replaced
        // by insert_or_assign below.
        running = existing != transcription.jobs.end() && existing->second.status == "running";
        if (!running) {
            job = TranscriptionJob {
                .id = random_uuid(),
                .status = "running",
                .stage = translate("transcribe.preparing"),
                .progress = {},
                .error = {},
                .result = {},
                .stats = {},
                .created_at = now_text(),
                .finished_at = {},
                .cancel_flag = std::make_shared<std::atomic<bool>>(false),
                .child_slot = std::make_shared<ChildProcessSlot>(),
            };
            transcription.jobs.insert_or_assign(key, clone_job(job));
        }
    }
    if (running) {
        if (request.delete_audio)
            delete_quietly(request.audio_path);
        return std::unexpected(AppError::status(409, translate("transcribeRunning")));
    }

    try {
        // The thread holds its own shared_ptr to the state, so the state lives as long as the
        // thread. Once detached, the thread is never joined, and its outcome is seen only through
        // the record.
        std::thread(run_job_thread, state, key, clone_job(job), request).detach();
    } catch (std::system_error const& error) {
        // A record nobody will ever finish would refuse every later start of the video.
        {
            std::lock_guard guard(transcription.jobs_lock);
            auto found = transcription.jobs.find(key);
            // Erases the record only if it is still this start's own, matched by id.
            if (found != transcription.jobs.end() && found->second.id == job.id)
                transcription.jobs.erase(found);
        }
        if (request.delete_audio)
            delete_quietly(request.audio_path);
        return std::unexpected(
            AppError::internal(std::string("could not start the transcription thread: ") + error.what()));
    }
    // This is the copy made before the thread started, so its status is "running".
    return job;
}

std::optional<TranscriptionJob> get_transcription_job(
    TranscriptionState& state, std::string_view channel_id, std::string_view video_id)
{
    auto key = job_key(channel_id, video_id);
    // The caller receives a copy, so it can read it after jobs_lock is released.
    std::lock_guard guard(state.jobs_lock);
    auto found = state.jobs.find(key);
    if (found == state.jobs.end())
        return std::nullopt;
    return clone_job(found->second);
}

void cancel_transcription(TranscriptionState& state, std::string_view channel_id, std::string_view video_id)
{
    // jobs_lock is already released when the child slot's lock is taken, so this function never
    // holds both locks together.
    auto job = get_transcription_job(state, channel_id, video_id);
    if (!job || job->status != "running")
        return;
    // The flag is set before the kill, so the job already sees it when the child's death comes
    // back as a failure.
    job->cancel_flag->store(true);
    std::lock_guard guard(job->child_slot->lock);
    if (job->child_slot->child)
        job->child_slot->child->kill();
}

void run_job_thread(
    std::shared_ptr<TranscriptionState> state, std::string key, TranscriptionJob job, TranscriptionRequest request)
{
    TranscriptionOutcome outcome;
    try {
        outcome = run_transcription(*state, key, *job.cancel_flag, *job.child_slot, request);
    } catch (std::exception const& error) {
        // A thrown exception becomes an error outcome, so the record still leaves "running".
        outcome.value = std::unexpected(std::string(error.what()));
    } catch (...) {
        outcome.value = std::unexpected(translate("internal"));
    }

    if (request.delete_audio)
        delete_quietly(request.audio_path);

    std::lock_guard guard(state->jobs_lock);
    auto found = state->jobs.find(key);
    // If the record is gone or has a different id, this thread writes nothing.
    if (found == state->jobs.end() || found->second.id != job.id)
        return;
    auto& record = found->second;
    record.finished_at = now_text();
    // Progress is cleared because it only has meaning while the job runs.
    record.progress.reset();
    // Once saving has begun a cancel comes too late: the outcome stands, so a stored
    // transcript is never reported as cancelled.
    if (job.cancel_flag->load() && !outcome.saving_began) {
        record.status = "cancelled";
        record.stage = translate("transcribe.cancelled");
    } else if (outcome.value) {
        record.status = "done";
        record.stage = translate("transcribe.done");
        // The worker's script becomes the record's result, and its stats are moved along with it.
        record.result = std::move(outcome.value->script);
        record.stats = std::move(outcome.value->stats);
    } else {
        record.status = "error";
        record.error = std::move(outcome.value.error());
    }
}

}
