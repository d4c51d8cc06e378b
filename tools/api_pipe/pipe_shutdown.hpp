#pragma once

// What the pipe waits for at the end of its input, besides the requests in flight.

#include "transcribe/transcription_state.hpp"

namespace morvane::pipe {

// Returns once no transcription job reads "running". A job's thread marks its record as
// its very last step, so nothing of the job is cut off when the pipe exits after this.
void wait_for_transcription_jobs(TranscriptionState& state);

}
