#pragma once

// The one place that talks to the ElevenLabs web API: key lookup, the key header, and
// GET requests answered as JSON.

#include "error/app_error.hpp"
#include "net/http_client.hpp"

#include "json/json.hpp"
#include <chrono>
#include <string>
#include <string_view>

namespace morvane {

struct ElevenLabsLimits {
    std::chrono::milliseconds request { std::chrono::seconds(20) }; // every GET
    std::chrono::milliseconds speech { std::chrono::seconds(300) }; // every text-to-speech POST
};

// Where the service lives; tests point it at a loopback server. Holds no connection:
// every operation makes its own HTTP client.
class ElevenLabsClient {
public:
    explicit ElevenLabsClient(std::string base_address, ElevenLabsLimits limits = {})
        : m_base_address(std::move(base_address))
        , m_limits(limits)
    {
    }

    // `path` begins with "/".
    std::string url(std::string_view path) const { return m_base_address + std::string(path); }
    ElevenLabsLimits const& limits() const { return m_limits; }

private:
    std::string m_base_address; // scheme and host, no trailing "/"
    ElevenLabsLimits m_limits;
};

// Appends the "xi-api-key" header, or marks the request failed when the key holds a byte
// that would break the header (a control byte other than tab, or DEL).
void with_api_key_header(OutgoingRequest& request, std::string_view key);

// Sends `request` with the key header. No answer head, or a 2xx whose body broke off, is
// the network error; a refusal whose body broke off comes back with an empty body. The key
// is blanked out of transport texts and refused bodies, so no error text can carry it.
Result<HttpAnswer> send_with_key(HttpClient& http, OutgoingRequest request, std::string_view key);

// A GET of `path` with the key; 2xx answers give their JSON (null when it is not JSON).
Result<Json> elevenlabs_get_json(ElevenLabsClient const& client, std::string_view key, std::string_view path);

}
