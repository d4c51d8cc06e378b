/*
 * Tests download_address_allowed, which decides whether a URL may be fetched given the configured
 * base address, and download_bytes, which fetches a URL into memory. download_bytes is tested
 * under a total time limit, with a cancel flag, and against a closed port, using a local test
 * server.
 */
#include "net/download.hpp"
#include "support/http_test_server.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace morvane {
namespace {

    using namespace morvane::testing;

    TEST(Download, AddressRule)
    {
        struct Case {
            std::string url;
            std::string base;
            bool allowed;
        };
        std::vector<Case> cases {
            { "https://objects.example.com/uv.tar.gz", "https://github.com/astral-sh/uv/releases/latest/download",
                true },
            { "http://github.com/x", "https://github.com/astral-sh/uv/releases/latest/download", false },
            { "http://127.0.0.1:8080/files/uv", "http://127.0.0.1:8080/latest/download", true },
            { "http://127.0.0.1:8081/files/uv", "http://127.0.0.1:8080/latest/download", false },
            { "http://localhost:8080/files/uv", "http://127.0.0.1:8080/latest/download", false },
            { "https://elsewhere.example/uv", "http://127.0.0.1:8080/latest/download", true },
            { "ftp://127.0.0.1:8080/uv", "http://127.0.0.1:8080/latest/download", false },
            { "file:///etc/passwd", "file:///etc", false },
            { "not a url", "http://127.0.0.1:8080", false },
        };
        for (auto const& c : cases)
            EXPECT_EQ(download_address_allowed(c.url, c.base), c.allowed) << c.url << " from " << c.base;
    }

    TEST(Download, TimeLimitCancelAndRefusedConnection)
    {
        // The server sends 10 of 1000 bytes and then stalls for 5 seconds, so only the time limit
        // or the cancel flag can end the transfer early.
        HttpTestServer stalling([](TestRequest const&) {
            return TestResponse { .status = 200,
                .body = std::string(1000, 'x'),
                .cut_body_at = 10,
                .stall = std::chrono::milliseconds(5000) };
        });
        DownloadLimits limits;
        // A 300 ms total limit is far below the stall, so the call must fail.
        limits.total = std::chrono::milliseconds(300);
        auto timed_out = download_bytes(stalling.base_url() + "/uv", stalling.base_url(), limits, nullptr);
        EXPECT_FALSE(timed_out.has_value());

        // The cancel flag is set before the call starts, so the download fails with default
        // limits.
        std::atomic<bool> cancel { true };
        EXPECT_FALSE(download_bytes(stalling.base_url() + "/uv", stalling.base_url(), {}, &cancel).has_value());

        // Nothing listens on port 1 of loopback.
        EXPECT_FALSE(download_bytes("http://127.0.0.1:1/x", "http://127.0.0.1:1", {}, nullptr).has_value());
    }

}
}
