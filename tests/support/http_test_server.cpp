/*
 * A small HTTP/1.1 server on a loopback port for tests. The constructor binds port 0, reads back
 * the port the system picked, and starts an accept thread that spawns one thread per connection.
 * Each connection thread parses requests one after another, records each under m_lock, asks the
 * handler for a TestResponse, and writes it while honouring its delay, cut and close options. The
 * destructor sets m_stopping, shuts down every open socket, wakes waiting threads, and joins them
 * all. m_lock guards m_requests, m_open_fds, m_connections and the stop wait.
 */
#include "support/http_test_server.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvane::testing {

namespace {

    bool same_name(std::string_view a, std::string_view b)
    {
        // Compares names ignoring case, which is how HTTP compares header names.
        return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
    }

    std::string trimmed(std::string_view text)
    {
        // An all-blank value trims to an empty string.
        auto begin = text.find_first_not_of(" \t");
        if (begin == std::string_view::npos)
            return {};
        auto end = text.find_last_not_of(" \t");
        return std::string(text.substr(begin, end - begin + 1));
    }

    bool write_all(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
            // SIGPIPE.
            auto written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            // A zero-byte send also counts as failure, so the loop cannot spin.
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // Codes outside the table still get a phrase, "Status".
    char const* reason_phrase(uint16_t status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 422:
            return "Unprocessable Entity";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    // Appends what the socket has next; false when the peer is gone.
    bool receive_more(int fd, std::string& buffer)
    {
        while (true) {
            char chunk[65536];
            auto got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the peer closed, and any other error ends the connection too.
            if (got <= 0)
                return false;
            buffer.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
    }

    // Reads one request from `buffer` + the socket; false when the peer is gone.
    bool read_request(int fd, std::string& buffer, TestRequest& request)
    {
        std::size_t head_end;
        // Keeps reading until the blank line that ends the head is buffered. Bytes past it stay in
        // the buffer.
        while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!receive_more(fd, buffer))
                return false;
        }
        std::string_view head(buffer.data(), head_end);
        auto line_end = head.find("\r\n");
        auto request_line = head.substr(0, line_end);
        auto first_space = request_line.find(' ');
        auto second_space = request_line.find(' ', first_space + 1);
        // The request line needs two blanks, between method, target and version. Otherwise the
        // connection ends.
        if (first_space == std::string_view::npos || second_space == std::string_view::npos)
            return false;
        request.method = std::string(request_line.substr(0, first_space));
        request.target = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));

        std::size_t content_length = 0;
        // A head with only the request line has no headers to parse.
        auto rest = line_end == std::string_view::npos ? std::string_view {} : head.substr(line_end + 2);
        while (!rest.empty()) {
            auto end = rest.find("\r\n");
            auto line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end + 2);
            auto colon = line.find(':');
            if (colon == std::string_view::npos)
                continue;
            auto name = std::string(line.substr(0, colon));
            auto value = trimmed(line.substr(colon + 1));
            // Content-Length is matched ignoring case, and a later one replaces an earlier one.
            if (same_name(name, "Content-Length"))
                content_length = std::stoul(value);
            // Headers are appended, which is why serve resets the request between requests.
            request.headers.emplace_back(std::move(name), std::move(value));
        }

        // Drops the head and its blank line. The body, and any request sent right behind it, stay
        // in the buffer.
        buffer.erase(0, head_end + 4);
        while (buffer.size() < content_length) {
            if (!receive_more(fd, buffer))
                return false;
        }
        request.body = buffer.substr(0, content_length);
        buffer.erase(0, content_length);
        return true;
    }

}

std::optional<std::string> TestRequest::header(std::string_view name) const
{
    for (auto const& [key, value] : headers) {
        if (same_name(key, name))
            return value;
    }
    return std::nullopt;
}

std::string TestRequest::path() const
{
    // The target up to the first '?', or the whole target when there is none.
    return target.substr(0, target.find('?'));
}

std::string TestRequest::query() const
{
    auto mark = target.find('?');
    return mark == std::string::npos ? std::string {} : target.substr(mark + 1);
}

TestResponse TestResponse::json(std::string body, uint16_t status)
{
    TestResponse response;
    response.status = status;
    response.headers = { { "Content-Type", "application/json" } };
    response.body = std::move(body);
    return response;
}

HttpTestServer::HttpTestServer(Handler handler) : m_handler(std::move(handler))
{
    m_listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen_fd < 0)
        throw std::runtime_error("test server: socket failed");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (::bind(m_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listen_fd, 64) != 0)
        throw std::runtime_error("test server: bind or listen failed");
    socklen_t length = sizeof address;
    ::getsockname(m_listen_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread starts only after m_port is set, so base_url is ready once the constructor
    // returns.
    m_acceptor = std::thread([this] { accept_loop(); });
}

HttpTestServer::~HttpTestServer()
{
    {
        // Shutting the open sockets down under the lock makes blocked reads return, so the
        // connection threads can end.
        std::lock_guard guard(m_lock);
        m_stopping = true;
        for (int fd : m_open_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_stop_signal.notify_all();
    ::shutdown(m_listen_fd, SHUT_RDWR);
    m_acceptor.join();
    // Connections are joined only after the acceptor, when m_connections can no longer grow.
    for (auto& connection : m_connections)
        connection.join();
    ::close(m_listen_fd);
}

std::string HttpTestServer::base_url() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::vector<TestRequest> HttpTestServer::requests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

std::size_t HttpTestServer::request_count() const
{
    std::lock_guard guard(m_lock);
    return m_requests.size();
}

void HttpTestServer::accept_loop()
{
    while (!m_stopping) {
        int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        std::lock_guard guard(m_lock);
        // m_stopping is checked again under the lock. A socket accepted after the destructor shut
        // the others would never be shut down, and its thread would block the join.
        if (m_stopping) {
            ::close(fd);
            return;
        }
        // Head and body go out in separate writes; without this, delayed ACKs stall each answer.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_open_fds.push_back(fd);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

bool HttpTestServer::wait_or_stop(std::chrono::milliseconds delay)
{
    std::unique_lock guard(m_lock);
    // True when the full delay passed, false when stopping woke the wait early.
    return !m_stop_signal.wait_for(guard, delay, [this] { return m_stopping.load(); });
}

void HttpTestServer::serve(int fd)
{
    std::string buffer;
    TestRequest request;
    // One request per pass on a kept-alive connection. buffer carries any bytes of the next
    // request.
    while (!m_stopping && read_request(fd, buffer, request)) {
        {
            std::lock_guard guard(m_lock);
            // The request is recorded before the handler runs, so requests() shows it even when
            // the answer is delayed or never sent.
            m_requests.push_back(request);
        }
        TestResponse response;
        try {
            response = m_handler(request);
        } catch (...) {
            // A throwing handler answers 500, so the client is not left waiting.
            response = TestResponse { .status = 500, .body = "test handler threw" };
        }
        // A stop during the head delay drops the answer.
        if (response.head_delay.count() > 0 && !wait_or_stop(response.head_delay))
            break;
        if (response.close_without_answer)
            break;

        std::string head
            = "HTTP/1.1 " + std::to_string(response.status) + " " + reason_phrase(response.status) + "\r\n";
        for (auto const& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // Content-Length is always added from the body size, after the handler's own headers.
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n";
        if (!write_all(fd, head))
            break;
        // A cut answer sends only part of the body, waits for the stall or a stop, then closes, so
        // the client sees a short body.
        if (response.cut_body_at) {
            write_all(fd, std::string_view(response.body).substr(0, *response.cut_body_at));
            wait_or_stop(response.stall);
            break;
        }
        if (!write_all(fd, response.body))
            break;
        auto connection = request.header("Connection");
        // The connection stays open unless the request asked to close it.
        if (connection && same_name(*connection, "close"))
            break;
        // Reset so this request's headers do not pile into the next one, since read_request
        // appends.
        request = {};
    }
    std::lock_guard guard(m_lock);
    // The descriptor leaves m_open_fds under the lock before it is closed, so the destructor never
    // shuts down a closed or reused descriptor.
    std::erase(m_open_fds, fd);
    ::close(fd);
}

}
