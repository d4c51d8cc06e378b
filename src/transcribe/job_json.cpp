/*
 * Builds the polled JSON object of one transcription job, turning each empty optional into null.
 */
#include "transcribe/job_json.hpp"

#include "transcribe/transcription_state.hpp"

#include <cmath>

namespace morvane {

namespace {

    template<typename T>
    Json or_null(std::optional<T> const& value)
    {
        return value ? Json(*value) : Json(nullptr);
    }

}

Json job_to_json(TranscriptionJob const& job)
{
    Json out = Json::object();
    out["id"] = job.id;
    out["status"] = job.status;
    out["stage"] = job.stage;
    // JSON has no NaN or infinity, so a non-finite progress is also written as null.
    out["progress"] = job.progress && std::isfinite(*job.progress) ? Json(*job.progress) : Json(nullptr);
    out["error"] = or_null(job.error);
    out["result"] = or_null(job.result);
    out["stats"] = or_null(job.stats);
    out["createdAt"] = job.created_at;
    out["finishedAt"] = or_null(job.finished_at);
    return out;
}

}
