/*
 * Wraps one reusable libcurl easy handle behind HttpClient. Handle is defined only here, so the
 * header needs no libcurl include, and HandleDeleter cleans it up. Each send resets the handle,
 * applies the client's limits and the request's headers, method and body, performs the transfer
 * and collects status, content type and redirect target. Since one easy handle serves every send,
 * a client must not be used by two threads at once.
 */
#include "net/http_client.hpp"

#include "net/curl_global.hpp"

#include <curl/curl.h>

namespace morvane {

struct HttpClient::Handle {
    CURL* curl { nullptr };
};

void HttpClient::HandleDeleter::operator()(Handle* handle) const
{
    curl_easy_cleanup(handle->curl);
    delete handle;
}

namespace {

    // curl_slist_append returns null on failure and leaves the old list intact, so `list` changes
    // only on success and the destructor still frees everything built.
    struct CurlHeaders {
        curl_slist* list { nullptr };
        ~CurlHeaders() { curl_slist_free_all(list); }
        bool append(std::string const& line)
        {
            auto* grown = curl_slist_append(list, line.c_str());
            if (!grown)
                return false;
            list = grown;
            return true;
        }
    };

    // Every byte is accepted; returning less than size * count would make libcurl abort the
    // transfer.
    std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target)
    {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }

    // A non-zero return aborts the transfer; libcurl calls this periodically, so a cancel takes
    // effect at the next call.
    int on_progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<std::atomic<bool> const*>(cancel)->load() ? 1 : 0;
    }

}

HttpClient::HttpClient(std::unique_ptr<Handle, HandleDeleter> handle, HttpLimits limits)
    : m_handle(std::move(handle))
    , m_limits(limits)
{
}

std::expected<HttpClient, std::string> HttpClient::create(HttpLimits limits)
{
    init_curl_once();
    CURL* curl = curl_easy_init();
    if (!curl)
        return std::unexpected(std::string("could not create the HTTP client"));
    return HttpClient(std::unique_ptr<Handle, HandleDeleter>(new Handle { curl }), limits);
}

std::expected<HttpAnswer, HttpFailure> HttpClient::send(OutgoingRequest const& request, std::atomic<bool> const* cancel)
{
    if (request.build_failure)
        return std::unexpected(HttpFailure { HttpFailure::Stage::BeforeHead, 0, *request.build_failure });

    CURL* curl = m_handle->curl;
    // Clears the previous request's options (method, body, callbacks) while keeping the connection
    // cache, which is what lets connections be reused.
    curl_easy_reset(curl);

    CurlHeaders headers;
    for (auto const& line : request.headers) {
        if (!headers.append(line))
            return std::unexpected(HttpFailure { HttpFailure::Stage::BeforeHead, 0, "out of memory" });
    }
    // An empty "Expect:" stops libcurl from waiting for 100-continue on larger bodies.
    if (request.method == "POST" && !headers.append("Expect:"))
        return std::unexpected(HttpFailure { HttpFailure::Stage::BeforeHead, 0, "out of memory" });

    HttpAnswer answer;
    // libcurl writes into this stack buffer during the transfer, so the option is cleared again
    // before send returns.
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Limits the URL to http and https.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which multi-threaded programs need.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.total.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connect.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, m_limits.low_speed_bytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.low_speed_time.count()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    // headers.list must outlive curl_easy_perform; CurlHeaders lives until send returns.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    if (cancel) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
    }
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // Methods other than GET and POST, e.g. PUT, are sent with CUSTOMREQUEST but still carry
        // the body.
        if (request.method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // The size is set so a body with NUL bytes is sent whole; POSTFIELDS does not copy, so
        // request.body must stay alive through perform, which it does as the caller's reference.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }

    CURLcode result = curl_easy_perform(curl);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* content_type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type);
    char* location = nullptr;
    // With FOLLOWLOCATION off, this yields the Location resolved against the request URL, or null
    // when there is none.
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

    if (result != CURLE_OK) {
        std::string text = error_text[0] ? error_text : curl_easy_strerror(result);
        // A non-zero status means a head arrived, e.g. a time limit hit in the middle of a 200
        // body gives InBody with status 200.
        auto stage = status != 0 ? HttpFailure::Stage::InBody : HttpFailure::Stage::BeforeHead;
        return std::unexpected(HttpFailure { stage, static_cast<uint16_t>(status), std::move(text) });
    }
    answer.status = static_cast<uint16_t>(status);
    // These strings belong to the handle and die at its next reset, so they are copied now.
    if (content_type)
        answer.content_type = content_type;
    if (location)
        answer.location = location;
    return answer;
}

}
