#pragma once

// A script spoken into one WAV file: chunk by chunk, strictly one request after another,
// each with its neighbouring chunks as context.

#include "elevenlabs/client.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

struct SpeechRequest {
    std::string_view voice_id;
    std::string_view model_id;
    double stability { 0.5 };
    double similarity_boost { 0.75 };
};

inline constexpr uint32_t high_sample_rate = 44100;
inline constexpr uint32_t low_sample_rate = 24000;

// The WAV bytes of the whole text, or the first error; nothing is kept on failure.
Result<std::string> elevenlabs_synthesize(
    ElevenLabsClient const& client, std::string_view key, SpeechRequest const& request, std::string_view text);

// The rate the account's tier may order; any failure of the query gives the low rate.
uint32_t speech_sample_rate(ElevenLabsClient const& client, std::string_view key);
uint32_t sample_rate_for_tier(Json const& subscription);

// Speaks the chunks; `rate` drops to the low rate when the first chunk is refused at the
// high one.
Result<std::string> elevenlabs_text_to_speech(ElevenLabsClient const& client, std::string_view key,
    SpeechRequest const& request, std::vector<std::string> const& chunks, uint32_t& rate);

// The JSON body of chunk `index`.
Json speech_body(SpeechRequest const& request, std::vector<std::string> const& chunks, std::size_t index);

}
