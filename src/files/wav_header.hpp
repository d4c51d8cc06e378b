#pragma once

// Whether a WAV file holds 16-bit integer PCM, the one form transcription accepts.

#include <filesystem>
#include <string_view>

namespace morvane {

// Judged from the first 64 KiB only; any failure to open or read gives false.
bool is_pcm16_wav(std::filesystem::path const& path);

// The same judgement on bytes already in memory (the start of the file).
bool is_pcm16_wav_header(std::string_view head);

}
