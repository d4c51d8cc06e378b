/*
 * Sends authenticated requests to the service. with_api_key_header adds the key header, and
 * send_with_key sends the request and scrubs the key out of error texts. elevenlabs_get_json
 * builds a fresh client for each GET and turns the answer into JSON or a mapped error.
 */
#include "elevenlabs/client.hpp"

#include "elevenlabs/error_mapping.hpp"

#include <algorithm>

namespace morvane {

void with_api_key_header(OutgoingRequest& request, std::string_view key)
{
    // Bytes 0x80 and above pass, so non-ASCII keys are sent as they are; only control bytes other
    // than tab, and DEL, stop the request.
    bool breaks_header = std::ranges::any_of(key, [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
    if (breaks_header) {
        request.build_failure = "the API key holds characters that cannot be sent in a request header";
        return;
    }
    request.headers.push_back("xi-api-key: " + std::string(key));
}

namespace {

    std::string blanked_out(std::string text, std::string_view key)
    {
        if (key.empty())
            return text;
        // The search resumes after the three replacement characters, so a spot already replaced is
        // never scanned again.
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 3))
            text.replace(at, key.size(), "***");
        return text;
    }

    bool is_success(uint16_t status)
    {
        return status >= 200 && status <= 299;
    }

}

Result<HttpAnswer> send_with_key(HttpClient& http, OutgoingRequest request, std::string_view key)
{
    with_api_key_header(request, key);
    auto answer = http.send(request);
    if (!answer) {
        auto const& failure = answer.error();
        // A 2xx whose body broke off is a failed request, not an empty answer.
        if (failure.stage == HttpFailure::Stage::BeforeHead || is_success(failure.status))
            return std::unexpected(elevenlabs_network_error(blanked_out(failure.text, key)));
        // A non-2xx head whose body broke off still returns its status, with an empty body, so the
        // caller's status mapping can apply.
        return HttpAnswer { .status = failure.status };
    }
    // Only refused bodies are scrubbed; a 2xx body is handed on untouched.
    if (!is_success(answer->status))
        answer->body = blanked_out(std::move(answer->body), key);
    return std::move(*answer);
}

Result<Json> elevenlabs_get_json(ElevenLabsClient const& client, std::string_view key, std::string_view path)
{
    auto http = HttpClient::create({ .total = client.limits().request });
    if (!http)
        return std::unexpected(AppError::internal(http.error()));

    auto answer = TRY(send_with_key(*http, { .method = "GET", .url = client.url(path) }, key));
    auto body = json_or_null(answer.body);
    // The body is parsed before the status check so that a refusal's JSON detail can pick the
    // error text.
    if (!is_success(answer.status))
        return std::unexpected(elevenlabs_error_from_body(answer.status, body));
    return body;
}

}
