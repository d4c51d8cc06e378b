#include "transcribe/uv_download.hpp"

#include "files/ascii_case.hpp"

#include <cctype>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <optional>

namespace morvane {

namespace {

    void init_curl_once()
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    struct UrlDeleter {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };
    struct EasyDeleter {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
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

    struct Transfer {
        std::string body;
        std::atomic<bool> const* cancel { nullptr };
    };

    size_t on_body(char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*>(user);
        transfer.body.append(data, size * count);
        return size * count;
    }

    int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto const& transfer = *static_cast<Transfer*>(user);
        return transfer.cancel && transfer.cancel->load() ? 1 : 0;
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
    init_curl_once();
    std::string address = url;
    for (int hop = 0;; ++hop) {
        if (!download_address_allowed(address, base))
            return std::unexpected("refused address " + address + " (only https is allowed)");

        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy)
            return std::unexpected(std::string("could not create an HTTP client"));
        Transfer transfer { .body = {}, .cancel = cancel };
        char error_buffer[CURL_ERROR_SIZE] = {};
        CURL* handle = easy.get();
        curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.low_speed_time.count()));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_USERAGENT, "morvane");

        CURLcode code = curl_easy_perform(handle);
        if (code != CURLE_OK) {
            std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
            return std::unexpected(detail + " (" + address + ")");
        }
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status < 400) {
            char* location = nullptr;
            curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
            if (location) {
                if (hop >= limits.max_redirects)
                    return std::unexpected("too many redirects (" + url + ")");
                address = location;
                continue;
            }
        }
        if (status >= 400 && status <= 599)
            return std::unexpected("HTTP status " + std::to_string(status) + " for " + address);
        return std::move(transfer.body);
    }
}

std::expected<std::string, std::string> parse_sha256_file(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    size_t end = start;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    std::string digest(text.substr(start, end - start));
    bool hex = digest.size() == 64;
    for (auto& c : digest) {
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        c = ascii_lower(c);
    }
    if (!hex)
        return std::unexpected(std::string("the checksum file holds no SHA-256 digest"));
    return digest;
}

std::string sha256_hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 0xF];
    }
    return out;
}

std::expected<std::string, std::string> download_uv(
    std::string const& base, DownloadLimits const& limits, std::atomic<bool> const* cancel)
{
    std::string archive_url = base + "/" + std::string(uv_archive_name);
    auto archive = download_bytes(archive_url, base, limits, cancel);
    if (!archive)
        return archive;
    auto checksum_file = download_bytes(archive_url + ".sha256", base, limits, cancel);
    if (!checksum_file)
        return std::unexpected(checksum_file.error());
    auto expected_digest = parse_sha256_file(*checksum_file);
    if (!expected_digest)
        return std::unexpected(expected_digest.error());
    if (sha256_hex(*archive) != *expected_digest)
        return std::unexpected("the checksum of " + std::string(uv_archive_name) + " does not match");
    return archive;
}

}
