/*
 * Checks the exact compact JSON of a transcription job.
 */
#include "transcribe/job_json.hpp"
#include "transcribe/transcription_state.hpp"

#include "json/json.hpp"
#include <cmath>
#include <gtest/gtest.h>

using namespace morvane;

TEST(JobJson, HasNineKeysInOrder)
{
    TranscriptionJob job;
    job.id = "id-1";
    job.status = "running";
    job.stage = "Preparing…";
    // NaN progress serialises as null. The unset error, result, stats and finishedAt fields are
    // also null, and keys keep their fixed order.
    job.progress = std::nan("");
    job.created_at = "2026-01-01T00:00:00.000Z";
    EXPECT_EQ(to_compact_json(job_to_json(job)),
        R"({"id":"id-1","status":"running","stage":"Preparing…","progress":null,"error":null,"result":null,)"
        R"("stats":null,"createdAt":"2026-01-01T00:00:00.000Z","finishedAt":null})");
}
