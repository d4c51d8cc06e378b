// The real window host with a small page and an echo backend, for the scheme's size checks:
// POST /echo answers the body it got; GET /bytes?n=N answers N pattern bytes; GET /file?n=N
// answers a file of N pattern bytes as a streamed file body, and GET /shrunk?n=N the same
// file cut to half its length after it was opened.

#include "host/host.hpp"

#include <atomic>
#include <brotli/encode.h>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

using namespace morvane;

namespace {

std::string const page_html = "<!doctype html><html><head><title>Probe</title></head><body>probe</body></html>";

std::string pack(std::string const& bytes)
{
    size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
    std::string out(size, '\0');
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
        reinterpret_cast<uint8_t const*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

std::string pattern(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 31 + 7) % 251);
    return bytes;
}

std::size_t count_in(std::string_view uri)
{
    std::size_t count = 0;
    auto digits = uri.substr(uri.find("?n=") + 3);
    std::from_chars(digits.data(), digits.data() + digits.size(), count);
    return count;
}

void answer_with_file(HttpResponse& response, std::size_t count, bool shrink)
{
    static std::atomic<int> next_file;
    char const* home = std::getenv("HOME");
    auto path = std::filesystem::path(home ? home : "/tmp") / ("probe-file-" + std::to_string(++next_file));
    std::ofstream(path, std::ios::binary) << pattern(count);
    auto body = FileBody::open(path);
    if (!body) {
        response.status = 500;
        return;
    }
    if (shrink)
        std::filesystem::resize_file(path, count / 2);
    response.set_header("Content-Length", std::to_string(body->size()));
    response.file_body = std::move(*body);
}

HttpResponse answer(HttpRequest const& request)
{
    HttpResponse response;
    response.set_header("Access-Control-Allow-Origin", "*");
    response.set_header("Access-Control-Expose-Headers", "X-Method, X-Target, X-Body-Length");
    response.set_header("X-Method", request.method);
    response.set_header("X-Target", request.uri);
    response.set_header("X-Body-Length", std::to_string(request.body.size()));
    response.set_header("Content-Type", "application/octet-stream");
    if (request.uri.starts_with("/bytes?n=")) {
        response.body = pattern(count_in(request.uri));
    } else if (request.uri.starts_with("/file?n=") || request.uri.starts_with("/shrunk?n=")) {
        answer_with_file(response, count_in(request.uri), request.uri.starts_with("/shrunk"));
    } else {
        response.body = request.body;
        response.status = request.uri == "/echo" ? 200 : 404;
    }
    return response;
}

}

int main(int argc, char** argv)
{
    static std::string const packed = pack(page_html);
    static AssetRecord const records[] = { { "/index.html", packed } };

    HostBuilder builder;
    builder.setup([]() -> std::expected<std::shared_ptr<AppState>, std::string> {
        auto state = std::make_shared<AppState>();
        char const* home = std::getenv("HOME");
        state->data_dir = std::filesystem::path(home ? home : "/tmp") / "probe-data";
        state->base_url = "api://localhost";
        return state;
    });
    // Answered from another thread, as the real backend's pool does.
    builder.api_scheme([](std::shared_ptr<AppState const>, HttpRequest request, SchemeResponder responder) {
        std::thread([request = std::move(request), responder = std::move(responder)]() mutable {
            responder(answer(request));
        }).detach();
    });
    // Started by WebDriver alone, which passes "--automation".
    bool const automation = argc > 1 && std::string_view(argv[1]) == "--automation";
    return builder.run(build_app_context(records), HostOptions { .automation = automation });
}
