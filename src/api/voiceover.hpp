#pragma once

// The voice-over of a video: the channel's voice speaks the script, and the WAV joins
// the video's audio files under a free name.

#include "api/app_state.hpp"
#include "error/app_error.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <string_view>

namespace morvane {

inline constexpr std::string_view voiceover_file_name = "Озвучка ElevenLabs.wav";

// POST …/videos/{v}/audio/voiceover up to the stored file: the body {script} is checked
// (CR LF made LF, trimmed, at most 50,000 characters), then the channel's stored voice
// speaks it into `video_dir`. The body's other members, voice settings too, are ignored.
Result<std::filesystem::path> create_voiceover(AppState const& state, std::string_view body,
    std::filesystem::path const& root, std::string_view channel_id, std::filesystem::path const& video_dir);

// `script` is already cleaned (CR LF made LF, trimmed, within its length limit);
// `voice_settings` is the channel's stored `elevenLabs` value (any JSON, null when absent).
// Gives the path of the new file.
Result<std::filesystem::path> create_voiceover_file(
    AppState const& state, std::filesystem::path const& video_dir, Json const& voice_settings, std::string_view script);

}
