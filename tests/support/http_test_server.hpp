#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests that stand in for outside services.
// Every connection gets a thread; keep-alive is honoured; request bodies need a
// Content-Length (chunked request bodies are not read).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace morvane::testing {

struct TestRequest {
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
    std::string path() const; // target before "?"
    std::string query() const; // target after "?", or empty
};

struct TestResponse {
    uint16_t status { 200 };
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Misbehaviour for failure tests.
    std::chrono::milliseconds head_delay { 0 }; // wait before anything is written
    bool close_without_answer { false }; // drop the connection instead of answering
    // Write the head (with the full body's Content-Length) and only this many body bytes,
    // then wait `stall` and close the connection.
    std::optional<std::size_t> cut_body_at;
    std::chrono::milliseconds stall { 0 };

    static TestResponse json(std::string body, uint16_t status = 200);
};

class HttpTestServer {
public:
    using Handler = std::function<TestResponse(TestRequest const&)>;

    explicit HttpTestServer(Handler handler);
    ~HttpTestServer();
    HttpTestServer(HttpTestServer const&) = delete;
    HttpTestServer& operator=(HttpTestServer const&) = delete;

    uint16_t port() const { return m_port; }
    std::string base_url() const; // "http://127.0.0.1:<port>"

    std::vector<TestRequest> requests() const;
    std::size_t request_count() const;

private:
    void accept_loop();
    void serve(int fd);
    bool wait_or_stop(std::chrono::milliseconds delay);

    Handler m_handler;
    int m_listen_fd { -1 };
    uint16_t m_port { 0 };
    std::atomic<bool> m_stopping { false };
    mutable std::mutex m_lock;
    std::condition_variable m_stop_signal;
    std::vector<TestRequest> m_requests;
    std::vector<int> m_open_fds;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

}
