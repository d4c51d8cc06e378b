#pragma once

// The speech-recognition worker script, carried inside the program and written to the
// transcription folder before every job.

#include <string_view>

namespace morvane {

namespace embedded {
    std::string_view whisper_worker();
}

inline std::string_view whisper_worker_script()
{
    return embedded::whisper_worker();
}

}
