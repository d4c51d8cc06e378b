#pragma once

#include "json/json.hpp"

namespace morvane {

struct TranscriptionJob;

// The job as the interface polls it: exactly id, status, stage, progress, error, result,
// stats, createdAt, finishedAt, absent values as null.
Json job_to_json(TranscriptionJob const& job);

}
