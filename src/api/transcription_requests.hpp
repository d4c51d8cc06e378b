#pragma once

// The transcription side of the audio requests: the script check, the choice of the
// video's audio, and starting a job with the settings of the moment. The video router
// resolves the channel, the video folder and the audio list, then calls these.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "store/media_files.hpp"
#include "store/video_media.hpp"
#include "transcribe/transcription_state.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace morvane {

// The body's `script` (a string, else empty): CR LF made LF, trimmed, at most 50,000
// characters ("textTooLong"); empty gives "transcribeNeedScript"; both with field "script".
Result<std::string> require_script(Json const& body);

// The audio to transcribe: the video's one audio file besides the joined WAV, else the
// joined WAV, which must then exist; it must be 16-bit PCM WAV ("transcribeNeedWav",
// field "needWav").
Result<std::filesystem::path> choose_transcription_audio(
    std::vector<MediaFile> const& audio_files, std::filesystem::path const& video_folder);

// Starts the video's job (`start_transcription`) with the transcription settings and the
// download address as they are now.
Result<TranscriptionJob> start_video_transcription(AppState const& state, std::string const& channel_id,
    std::string const& video_id, std::filesystem::path audio_path, std::string script, bool delete_audio);

// The video's folder and its audio files, as the video router finds them.
struct VideoAudio {
    std::filesystem::path folder;
    std::vector<MediaFile> files;
};

// POST …/audio/transcribe: the body and its script are checked first, then the video is
// looked up through `video_audio` (its error is answered); the job keeps the audio file.
// Answer 202 with `job_to_json` of the result.
Result<TranscriptionJob> transcribe_existing_audio(AppState const& state, std::string_view body,
    std::string const& channel_id, std::string const& video_id, std::function<Result<VideoAudio>()> const& video_audio);

// POST …/audio/transcribe/wav/{id}/finish once the upload has been taken out of the map
// and its part file closed (a missing upload is answered before this): with a good script
// and a 16-bit WAV the job takes over the part file and deletes it when it ends;
// otherwise the part file is deleted and the held script error, or "transcribeBadWav",
// is answered. Answer 202 with `job_to_json` of the result.
Result<TranscriptionJob> finish_transcribe_upload(AppState const& state, std::string_view body,
    std::string const& channel_id, std::string const& video_id, std::filesystem::path const& part_file);

}
