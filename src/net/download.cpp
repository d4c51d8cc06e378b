/*
 * Checks download addresses and performs a GET whose redirects are followed one hop at a time.
 * origin_of parses a URL with libcurl's URL API into a lower-cased scheme and host plus a port.
 * download_address_allowed accepts any https address, or one whose origin equals the base's.
 * download_bytes makes one HttpClient from the limits and applies that check before every hop, so
 * a redirect to plain http elsewhere is refused.
 */
#include "net/download.hpp"

#include "net/curl_global.hpp"
#include "net/http_client.hpp"
#include "text/ascii_case.hpp"

#include <curl/curl.h>
#include <memory>
#include <optional>

namespace morvane {

namespace {

    // Frees the parsed URL handle on every return path.
    struct UrlDeleter {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };
    // Strings handed out by curl_url_get must be released with curl_free.
    struct CurlText {
        char* text { nullptr };
        ~CurlText() { curl_free(text); }
    };

    struct Origin {
        std::string scheme;
        std::string host;
        std::string port;
        bool operator==(Origin const&) const = default;
    };

    std::optional<Origin> origin_of(std::string_view url)
    {
        init_curl_once();
        std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
        if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
            return std::nullopt;
        auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
            CurlText value;
            if (curl_url_get(handle.get(), which, &value.text, flags) != CURLUE_OK || !value.text)
                return std::nullopt;
            return std::string(value.text);
        };
        auto scheme = part(CURLUPART_SCHEME, 0);
        auto host = part(CURLUPART_HOST, 0);
        auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
        if (!scheme || !host || !port)
            return std::nullopt;
        return Origin { ascii_lower(*scheme), ascii_lower(*host), *port };
    }

}

bool download_address_allowed(std::string_view url, std::string_view base)
{
    auto target = origin_of(url);
    if (!target)
        return false;
    if (target->scheme == "https")
        return true;
    auto trusted = origin_of(base);
    return trusted && *trusted == *target;
}

std::expected<std::string, std::string> download_bytes(
    std::string const& url, std::string const& base, DownloadLimits const& limits, std::atomic<bool> const* cancel)
{
    auto http = HttpClient::create({ .total = limits.total,
        .connect = limits.connect,
        .low_speed_bytes = limits.low_speed_bytes,
        .low_speed_time = limits.low_speed_time });
    if (!http)
        return std::unexpected(http.error());

    std::string address = url;
    // `hop` counts redirects already followed: with max_redirects 8, hops 0 to 7 follow eight
    // redirects and a ninth redirect answer fails.
    for (int hop = 0;; ++hop) {
        if (!download_address_allowed(address, base))
            return std::unexpected("refused address " + address + " (only https is allowed)");

        auto answer = http->send({ .url = address, .headers = { "User-Agent: morvane" } }, cancel);
        if (!answer)
            return std::unexpected(answer.error().text + " (" + address + ")");
        // A 3xx without a Location falls through and its body is returned as the result.
        if (answer->status >= 300 && answer->status < 400 && !answer->location.empty()) {
            if (hop >= limits.max_redirects)
                return std::unexpected("too many redirects (" + url + ")");
            address = std::move(answer->location);
            continue;
        }
        // Only 400 to 599 fail; other statuses return the body.
        if (answer->status >= 400 && answer->status <= 599)
            return std::unexpected("HTTP status " + std::to_string(answer->status) + " for " + address);
        return std::move(answer->body);
    }
}

}
