/*
 * Checks json_response on an optional TranscriptionJob. An empty optional gives 200 with the body
 * null. A filled one gives compact JSON with camelCase keys in a fixed order and stats nested as
 * an object.
 */
#include "api/transcription_routes.hpp"
#include "transcribe/transcription_state.hpp"

#include <gtest/gtest.h>

using namespace morvane;

// The answer to a job poll: the job's record, or null when the video has none.
TEST(TranscriptionRoutes, JobAnswerIsTheRecordOrNull)
{
    auto none = json_response(std::optional<TranscriptionJob> {});
    EXPECT_EQ(none.status, 200);
    EXPECT_EQ(none.body, "null");

    TranscriptionJob job;
    job.id = "id-1";
    job.stage = "Preparing…";
    job.created_at = "2026-01-01T00:00:00.000Z";
    job.status = "done";
    job.progress = 0.25;
    job.error = "e";
    job.result = "text";
    job.stats = Json { { "words", 3 } };
    job.finished_at = "2026-01-01T00:00:01.000Z";
    // The key order is not the order of assignment: id and status come first, createdAt and
    // finishedAt last.
    EXPECT_EQ(json_response(std::optional { job }).body,
        R"({"id":"id-1","status":"done","stage":"Preparing…","progress":0.25,"error":"e","result":"text",)"
        R"("stats":{"words":3},"createdAt":"2026-01-01T00:00:00.000Z","finishedAt":"2026-01-01T00:00:01.000Z"})");
}
