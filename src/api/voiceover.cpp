#include "api/voiceover.hpp"

#include "api/form_checks.hpp"
#include "elevenlabs/key_lookup.hpp"
#include "elevenlabs/synthesis.hpp"
#include "files/file_names.hpp"
#include "files/file_types.hpp"
#include "http/request_body.hpp"
#include "i18n/translate.hpp"
#include "store/channels.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace morvane {

namespace {

    std::string_view stored_text(Json const& settings, std::string_view key)
    {
        auto const* text = json_string(settings, key);
        return text ? std::string_view(*text) : std::string_view {};
    }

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

    bool write_all(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            auto written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // Takes the free name by creating it exclusively, so a voice-over never overwrites a
    // file that another request stored under the same name a moment earlier.
    Result<std::filesystem::path> store_under_free_name(
        std::filesystem::path const& folder, std::string_view wanted, std::string_view bytes)
    {
        // Bounded: a name that keeps vanishing and reappearing must not spin forever.
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto path = folder / unique_file_name(folder, wanted);
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return std::unexpected(internal_from_io(std::error_code(errno, std::generic_category())));
            bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
            int error = errno;
            if (::close(fd) != 0 && written) {
                written = false;
                error = errno;
            }
            if (!written) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
                return std::unexpected(internal_from_io(std::error_code(error, std::generic_category())));
            }
            return path;
        }
        return std::unexpected(AppError::internal("no free file name for " + std::string(wanted)));
    }

}

Result<std::filesystem::path> create_voiceover_file(
    AppState const& state, std::filesystem::path const& video_dir, Json const& voice_settings, std::string_view script)
{
    TRY(require_script(script));

    auto key_id = stored_text(voice_settings, "keyId");
    SpeechRequest request {
        .voice_id = stored_text(voice_settings, "voiceId"),
        .model_id = stored_text(voice_settings, "modelId"),
        .stability = stored_number(voice_settings, "stability", 0.5),
        .similarity_boost = stored_number(voice_settings, "similarity", 0.75),
    };
    if (key_id.empty() || request.voice_id.empty() || request.model_id.empty())
        return std::unexpected(AppError::bad_request(translate("elevenLabs.notConfigured")));

    auto key = TRY(find_elevenlabs_key(state, key_id));
    auto wav = TRY(elevenlabs_synthesize(ElevenLabsClient(state.endpoints.elevenlabs_base), key, request, script));
    if (auto mime = sniff_audio_mime(wav); !mime || *mime != "audio/wav")
        return std::unexpected(AppError::status(502, translate("elevenLabs.badAudio")));
    return store_under_free_name(video_dir, voiceover_file_name, wav);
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
    return create_voiceover_file(state, video_dir, voice_settings.value_or(Json(nullptr)), script);
}

}
