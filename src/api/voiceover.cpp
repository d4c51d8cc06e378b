/*
 * Turns a request's script into a WAV file in a video's folder, using the channel's stored voice
 * settings. create_voiceover parses and checks the body, reads the channel's elevenLabs settings
 * and hands both to create_voiceover_file. That function checks the settings, finds the key by its
 * id, calls the speech service, checks that the answer is WAV and stores it.
 */
#include "api/voiceover.hpp"

#include "api/elevenlabs_key_lookup.hpp"
#include "api/form_checks.hpp"
#include "elevenlabs/synthesis.hpp"
#include "files/file_types.hpp"
#include "http/request_body.hpp"
#include "i18n/translate.hpp"
#include "store/channels.hpp"
#include "store/video_media.hpp"

namespace morvane {

namespace {

    // A missing or non-string member gives an empty view; the view points into `settings`, so it
    // is valid only while that JSON lives.
    std::string_view stored_text(Json const& settings, std::string_view key)
    {
        auto const* text = json_string(settings, key);
        return text ? std::string_view(*text) : std::string_view {};
    }

    // A missing or non-numeric member gives `fallback`; for example, no "stability" gives 0.5.
    double stored_number(Json const& settings, std::string_view key, double fallback)
    {
        auto const* number = json_member(settings, key);
        return number && number->is_number() ? number->get<double>() : fallback;
    }

    Result<void> require_script(std::string_view script)
    {
        if (script.empty())
            return std::unexpected(AppError::bad_request(translate("elevenLabs.noScript")));
        return {};
    }

}

Result<std::filesystem::path> create_voiceover_file(
    AppState const& state, std::filesystem::path const& video_dir, Json const& voice_settings, std::string_view script)
{
    // Checked again here so that direct callers of this function get the same refusal for an empty
    // script.
    TRY(require_script(script));

    auto key_id = stored_text(voice_settings, "keyId");
    SpeechRequest request {
        .voice_id = stored_text(voice_settings, "voiceId"),
        .model_id = stored_text(voice_settings, "modelId"),
        .stability = stored_number(voice_settings, "stability", 0.5),
        .similarity_boost = stored_number(voice_settings, "similarity", 0.75),
    };
    // Any one of the three missing or empty is a 400, checked before the key lookup or any network
    // call.
    if (key_id.empty() || request.voice_id.empty() || request.model_id.empty())
        return std::unexpected(AppError::bad_request(translate("elevenLabs.notConfigured")));

    auto key = TRY(find_elevenlabs_key(*state.config, key_id));
    auto wav = TRY(elevenlabs_synthesize(ElevenLabsClient(state.endpoints.elevenlabs_base), key, request, script));
    // Anything the service returns that does not sniff as WAV, including bytes of no known type,
    // is a 502, and nothing is stored.
    if (auto mime = sniff_audio_mime(wav); !mime || *mime != "audio/wav")
        return std::unexpected(AppError::status(502, translate("elevenLabs.badAudio")));
    auto const stored = TRY(store_audio_in_folder(video_dir, voiceover_file_name, ".wav", wav));
    return stored.path;
}

Result<std::filesystem::path> create_voiceover(AppState const& state, std::string_view body,
    std::filesystem::path const& root, std::string_view channel_id, std::filesystem::path const& video_dir)
{
    auto request = TRY(parse_json_body(body));
    auto const* script_text = json_string(request, "script");
    auto script = TRY(validate_text_length(
        script_text ? std::optional<std::string_view>(*script_text) : std::nullopt, "script", max_script_chars));
    TRY(require_script(script));
    auto voice_settings = TRY(read_channel_settings(root, channel_id, "elevenLabs"));
    // A channel with no stored elevenLabs value passes null rather than failing here.
    return create_voiceover_file(state, video_dir, voice_settings.value_or(Json(nullptr)), script);
}

}
