/*
 * Maps the service's refusals and transport failures to 502 errors with translated texts.
 * elevenlabs_error_from_body reads detail.status and detail.message from the body, lets the code
 * pick the message, and falls back to the raw message or to the HTTP status number.
 */
#include "elevenlabs/error_mapping.hpp"

#include "elevenlabs/speech_text.hpp"
#include "i18n/translate.hpp"

#include <string>

namespace morvane {

namespace {

    // The word after the first "permission ", up to the next one: "?" when there is none.
    std::string permission_from(std::string_view message)
    {
        constexpr std::string_view marker = "permission ";
        auto first = message.find(marker);
        if (first == std::string_view::npos)
            return "?";
        // The text after the first marker, cut at any second marker, is what first_word is given;
        // for "needs permission voices_read" that is "voices_read".
        auto piece = message.substr(first + marker.size());
        piece = piece.substr(0, piece.find(marker));
        auto word = first_word(piece);
        return word.empty() ? std::string("?") : std::string(word);
    }

}

AppError elevenlabs_error_from_body(uint16_t status, Json const& body)
{
    Json const* detail = body.is_object() ? json_member(body, "detail") : nullptr;
    std::string code;
    std::string message;
    if (detail && detail->is_object()) {
        if (auto const* text = json_string(*detail, "status"))
            code = *text;
        if (auto const* text = json_string(*detail, "message"))
            message = *text;
    } else if (detail && detail->is_string()) {
        message = detail->get<std::string>();
    }

    // A 401 counts as a bad key only when the body names no code.
    if (code == "invalid_api_key" || (code.empty() && status == 401))
        return AppError::status(502, translate("elevenLabs.invalidKey"));
    if (code == "quota_exceeded")
        return AppError::status(502, translate("elevenLabs.quotaExceeded"));
    if (code == "missing_permissions")
        return AppError::status(
            502, translate_with_args("elevenLabs.missingPermissions", { { "permission", permission_from(message) } }));
    // For example, a 500 with an empty body gives the error text "500".
    auto error = message.empty() ? std::to_string(status) : message;
    return AppError::status(502, translate_with_args("elevenLabs.apiError", { { "error", error } }));
}

AppError elevenlabs_network_error(std::string_view text)
{
    return AppError::status(502, translate_with_args("elevenLabs.network", { { "error", text } }));
}

Json json_or_null(std::string_view body)
{
    auto parsed = parse_json(body);
    return parsed ? std::move(*parsed) : Json(nullptr);
}

}
