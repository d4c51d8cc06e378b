/*
 * Speaks a text through the service and returns it as WAV. elevenlabs_synthesize splits the text
 * into chunks and picks a sample rate from the subscription tier. elevenlabs_text_to_speech then
 * posts one request per chunk, in order, and appends the raw PCM. pcm_to_wav adds the header. The
 * rate is passed by reference, so a drop to the low rate on the first chunk holds for all later
 * chunks and for the header.
 */
#include "elevenlabs/synthesis.hpp"

#include "elevenlabs/error_mapping.hpp"
#include "elevenlabs/form_encoding.hpp"
#include "elevenlabs/speech_text.hpp"
#include "elevenlabs/wav.hpp"
#include "i18n/translate.hpp"
#include "text/unicode_text.hpp"

#include <array>
#include <cmath>

namespace morvane {

namespace {

    Json finite_or_null(double value)
    {
        // JSON has no NaN or infinity, so such values are sent as null.
        return std::isfinite(value) ? Json(value) : Json(nullptr);
    }

    bool is_success(uint16_t status)
    {
        return status >= 200 && status <= 299;
    }

    // A 2xx that carries JSON, HTML or any other text would be read as samples and heard as noise.
    bool is_audio_type(std::string_view content_type)
    {
        // Only the media type before any parameters counts, in lower case: "Audio/PCM; x=1" gives
        // "audio/pcm". A missing or empty type is accepted.
        auto media_type = lower_case_full(trim_unicode(content_type.substr(0, content_type.find(';'))));
        return media_type.empty() || media_type.starts_with("audio/") || media_type == "application/octet-stream";
    }

}

uint32_t sample_rate_for_tier(Json const& subscription)
{
    auto const* tier = json_string(subscription, "tier");
    if (!tier)
        return low_sample_rate;
    // These are matched as prefixes of the lowered tier, so a tier of "Pro" lowers to "pro" and
    // gets the high rate.
    static constexpr std::array<std::string_view, 5> high_tiers
        = { "pro", "scale", "business", "growing_business", "enterprise" };
    auto lowered = lower_case_full(*tier);
    for (auto prefix : high_tiers) {
        if (lowered.starts_with(prefix))
            return high_sample_rate;
    }
    return low_sample_rate;
}

uint32_t speech_sample_rate(ElevenLabsClient const& client, std::string_view key)
{
    auto subscription = elevenlabs_get_json(client, key, "/v1/user/subscription");
    return subscription ? sample_rate_for_tier(*subscription) : low_sample_rate;
}

Json speech_body(SpeechRequest const& request, std::vector<std::string> const& chunks, std::size_t index)
{
    Json settings = Json::object();
    settings["stability"] = finite_or_null(request.stability);
    settings["similarity_boost"] = finite_or_null(request.similarity_boost);

    Json body = Json::object();
    body["text"] = chunks[index];
    body["model_id"] = request.model_id;
    body["voice_settings"] = std::move(settings);
    // The first chunk has no previous_text and the last chunk has no next_text.
    if (index > 0)
        body["previous_text"] = chunks[index - 1];
    if (index + 1 < chunks.size())
        body["next_text"] = chunks[index + 1];
    return body;
}

Result<std::string> elevenlabs_text_to_speech(ElevenLabsClient const& client, std::string_view key,
    SpeechRequest const& request, std::vector<std::string> const& chunks, uint32_t& rate)
{
    auto http = HttpClient::create({ .total = client.limits().speech });
    if (!http)
        return std::unexpected(AppError::internal(http.error()));

    // The rate is appended per request because it can change after the first attempt.
    auto voice_path = "/v1/text-to-speech/" + form_urlencode(request.voice_id) + "?output_format=pcm_";
    std::string pcm;
    std::size_t index = 0;
    // index moves forward only on success, so a retry at the low rate resends the same chunk.
    while (index < chunks.size()) {
        OutgoingRequest post {
            .method = "POST",
            .url = client.url(voice_path + std::to_string(rate)),
            .headers = { "Content-Type: application/json" },
            .body = to_compact_json(speech_body(request, chunks, index)),
        };
        auto answer = TRY(send_with_key(*http, std::move(post), key));
        if (is_success(answer.status)) {
            if (!is_audio_type(answer.content_type))
                return std::unexpected(AppError::status(502, translate("elevenLabs.badAudio")));
            // A stray odd byte would shift every later sample by half and turn it into noise.
            pcm.append(answer.body.data(), answer.body.size() & ~std::size_t { 1 });
            ++index;
            continue;
        }
        bool rate_refused = answer.status >= 400 && answer.status <= 499 && answer.status != 401;
        // The low-rate retry happens at most once: after it, rate equals low_sample_rate and the
        // condition fails.
        if (index == 0 && rate_refused && rate != low_sample_rate) {
            rate = low_sample_rate;
            continue;
        }
        // Any other failure ends the loop, and the PCM gathered so far is dropped.
        return std::unexpected(elevenlabs_error_from_body(answer.status, json_or_null(answer.body)));
    }
    // With no chunks, no request is sent and the result is a bare 44-byte header.
    return pcm_to_wav(pcm, rate);
}

Result<std::string> elevenlabs_synthesize(
    ElevenLabsClient const& client, std::string_view key, SpeechRequest const& request, std::string_view text)
{
    auto chunks = split_speech_text(text);
    auto rate = speech_sample_rate(client, key);
    return elevenlabs_text_to_speech(client, key, request, chunks, rate);
}

}
