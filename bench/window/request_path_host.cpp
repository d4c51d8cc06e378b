// The program's window host and backend, started as build/bin/morvane starts them, over a
// small page and 16 MiB of pattern bytes at /yardstick.bin: the request-path benchmark
// (request_path.py) reads the same bytes from the page's own scheme beside the api's.
#include "api/api_bridge.hpp"
#include "host/host.hpp"
#include "host/rules/page_origin.hpp"
#include "main/setup_app.hpp"

#include <brotli/encode.h>
#include <string_view>

using namespace morvane;

namespace {

constexpr std::size_t yardstick_size = 16 * 1024 * 1024;

// The table holds brotli streams; pattern bytes barely compress, so the fastest quality will do.
std::string brotli_stream(std::string const& bytes)
{
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    std::string packed(size, '\0');
    bool const done = BrotliEncoderCompress(0, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
        reinterpret_cast<uint8_t const*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(packed.data()));
    packed.resize(done ? size : 0);
    return packed;
}

std::string yardstick_bytes()
{
    std::string bytes(yardstick_size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 31 + 7) % 251);
    return bytes;
}

}

int main(int argc, char** argv)
{
    static std::string const page = brotli_stream("<!doctype html><title>Request path</title><p>request path</p>");
    static std::string const yardstick = brotli_stream(yardstick_bytes());
    static AssetRecord const records[] = { { "/index.html", page }, { "/yardstick.bin", yardstick } };

    HostBuilder builder;
    builder.setup([] { return setup_app(SetupOptions { .base_url = std::string(api_base_url) }); });
    builder.api_scheme(spawn_api_request);
    // Started by WebDriver alone, which passes "--automation".
    bool const automation = argc > 1 && std::string_view(argv[1]) == "--automation";
    return builder.run(build_app_context(records), HostOptions { .automation = automation });
}
