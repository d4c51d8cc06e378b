#pragma once

// The program's one HTTP client, over libcurl: TLS, time limits, cancellation, and
// redirects never followed. A request of ours may carry a secret header, so a redirect
// comes back as an answer with its `location`; only a caller whose requests carry no secret
// follows it, by a rule of its own (net/download.hpp).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

struct OutgoingRequest {
    std::string method { "GET" };
    std::string url;
    std::vector<std::string> headers; // "Name: value" lines
    std::string body;
    // Set while building when the request must not be sent; sending then fails at once.
    std::optional<std::string> build_failure;
};

struct HttpAnswer {
    uint16_t status { 0 };
    std::string content_type; // empty when the answer has none
    std::string body;
    std::string location; // where a redirect points, resolved against the request; else empty
};

struct HttpFailure {
    enum class Stage : uint8_t {
        BeforeHead, // nothing usable arrived: no connection, TLS, time limit, refused request
        InBody, // a head arrived but the body did not arrive whole
    };
    Stage stage { Stage::BeforeHead };
    uint16_t status { 0 }; // the head's status when one arrived
    std::string text;
};

struct HttpLimits {
    std::chrono::milliseconds total; // the whole exchange, body included
    std::chrono::milliseconds connect { 0 }; // 0: libcurl's own limit
    // A transfer slower than this many bytes a second for `low_speed_time` is given up; 0: never.
    long low_speed_bytes { 0 };
    std::chrono::seconds low_speed_time { 0 };
};

class HttpClient {
public:
    // Fails with the library's text when no client can be made.
    static std::expected<HttpClient, std::string> create(HttpLimits limits);

    // Connections are reused between requests of one client. A `cancel` that turns true
    // ends the transfer as a failure.
    std::expected<HttpAnswer, HttpFailure> send(
        OutgoingRequest const& request, std::atomic<bool> const* cancel = nullptr);

private:
    struct Handle;
    struct HandleDeleter {
        void operator()(Handle*) const;
    };

    HttpClient(std::unique_ptr<Handle, HandleDeleter> handle, HttpLimits limits);

    std::unique_ptr<Handle, HandleDeleter> m_handle;
    HttpLimits m_limits;
};

}
