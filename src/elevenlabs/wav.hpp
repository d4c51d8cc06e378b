#pragma once

// The WAV wrapping of the service's raw speech: 16-bit little-endian mono PCM.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

inline constexpr std::size_t wav_header_size = 44;

// One buffer of exactly the header plus the PCM.
std::string pcm_to_wav(std::string_view pcm, uint32_t sample_rate);

}
