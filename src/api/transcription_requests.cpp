/*
 * Checks a transcription request and starts its job. The request can name audio the video already
 * has, or an audio file that has just been uploaded. Both paths require a non-empty script and a
 * 16-bit PCM WAV before calling `start_video_transcription`, which reads the settings when the job
 * starts. Only the uploaded path hands its file to the job for deletion. On failure it deletes the
 * part file itself.
 */
#include "api/transcription_requests.hpp"

#include "api/form_checks.hpp"
#include "files/wav_header.hpp"
#include "http/request_body.hpp"
#include "i18n/translate.hpp"
#include "transcribe/transcription_jobs.hpp"

namespace morvane {

Result<std::string> require_script(Json const& body)
{
    // A missing or non-string `script` stays unset, and the length check decides what that means.
    std::optional<std::string_view> text;
    if (auto const* script = json_string(body, "script"))
        text = *script;
    auto cleaned = TRY(validate_text_length(text, "script", max_script_chars));
    if (cleaned.empty())
        return std::unexpected(AppError::validation(translate("transcribeNeedScript"), "script"));
    return cleaned;
}

Result<std::filesystem::path> choose_transcription_audio(
    std::vector<MediaFile> const& audio_files, std::filesystem::path const& video_folder)
{
    // The joined WAV is left out of the count, so the choice depends only on the other audio
    // files.
    std::vector<MediaFile const*> others;
    for (auto const& file : audio_files) {
        if (file.name != merged_audio_name)
            others.push_back(&file);
    }
    if (others.empty())
        return std::unexpected(AppError::bad_request(translate("transcribeNoAudio")));

    std::filesystem::path audio;
    if (others.size() == 1) {
        audio = others.front()->path;
    } else {
        // The name's bytes are taken as UTF-8 when the path is built, so a non-ASCII name resolves
        // to the same file on any locale.
        audio = video_folder
            / std::filesystem::path(
                std::u8string(reinterpret_cast<char8_t const*>(merged_audio_name.data()), merged_audio_name.size()));
        std::error_code error;
        // Two or more separate files cannot be transcribed as one, so the joined WAV must already
        // exist. A failed check counts as missing.
        if (!std::filesystem::is_regular_file(audio, error))
            return std::unexpected(AppError::bad_request(translate("transcribeNeedMerged")));
    }
    if (!is_pcm16_wav(audio))
        return std::unexpected(AppError::validation(translate("transcribeNeedWav"), "needWav"));
    return audio;
}

Result<TranscriptionJob> start_video_transcription(AppState const& state, std::string const& channel_id,
    std::string const& video_id, std::filesystem::path audio_path, std::string script, bool delete_audio)
{
    // The settings are copied once, so a settings save during the job does not change its model,
    // language or folder.
    auto config = current_config(*state.config);
    return start_transcription(state.transcription,
        TranscriptionRequest {
            .base_folder = config.base_folder,
            .channel_id = channel_id,
            .video_id = video_id,
            .audio_path = std::move(audio_path),
            .script = std::move(script),
            .whisper_model = config.whisper_model,
            .whisper_language = config.whisper_language,
            .delete_audio = delete_audio,
            .uv_base = state.endpoints.uv_base,
        });
}

Result<TranscriptionJob> transcribe_existing_audio(AppState const& state, std::string_view body,
    std::string const& channel_id, std::string const& video_id, std::function<Result<VideoAudio>()> const& video_audio)
{
    auto json = TRY(parse_json_body(body));
    auto script = TRY(require_script(json));
    // The video is looked up only after the body and script have passed. An unknown video
    // therefore reports its error only for a request that is otherwise well formed.
    auto video = TRY(video_audio());
    auto audio = TRY(choose_transcription_audio(video.files, video.folder));
    return start_video_transcription(state, channel_id, video_id, std::move(audio), std::move(script), false);
}

Result<TranscriptionJob> finish_transcribe_upload(AppState const& state, std::string_view body,
    std::string const& channel_id, std::string const& video_id, std::filesystem::path const& part_file)
{
    // An unparsable body is checked as null rather than returned at once, so the part file below
    // is still deleted.
    auto json = try_parse_json(body).value_or(Json(nullptr));
    auto script = require_script(json);
    if (script && is_pcm16_wav(part_file))
        return start_video_transcription(state, channel_id, video_id, part_file, std::move(*script), true);

    std::error_code ignored;
    std::filesystem::remove(part_file, ignored);
    if (!script)
        return std::unexpected(script.error());
    return std::unexpected(AppError::bad_request(translate("transcribeBadWav")));
}

}
