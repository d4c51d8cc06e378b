#pragma once

// A blocking HTTP client over libcurl: TLS, one time limit over the whole exchange, and
// redirects never followed (every request of ours may carry a secret header).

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

class HttpClient {
public:
    // Fails with the library's text when no client can be made.
    static std::expected<HttpClient, std::string> create(std::chrono::milliseconds time_limit);

    // Connections are reused between requests of one client.
    std::expected<HttpAnswer, HttpFailure> send(OutgoingRequest const& request);

private:
    struct Handle;
    struct HandleDeleter {
        void operator()(Handle*) const;
    };

    HttpClient(std::unique_ptr<Handle, HandleDeleter> handle, std::chrono::milliseconds time_limit);

    std::unique_ptr<Handle, HandleDeleter> m_handle;
    std::chrono::milliseconds m_time_limit;
};

}
