/*
 * Tests serving the compressed build output. serve_asset tries a fixed list of candidate keys for
 * a request path, decompresses the matching record with Brotli and names its content type from the
 * extension or the leading bytes. Unknown paths get the entry page.
 */
#include "host/rules/asset_lookup.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <vector>

using namespace morvane;

namespace {

std::string pack(std::string const& bytes)
{
    // BrotliEncoderCompress reads the buffer size from size and overwrites it with the length
    // written, so the resize trims the slack.
    size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
        reinterpret_cast<uint8_t const*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

std::string const png_bytes = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

// A small build output, sorted by key as the embedder writes it.
struct Fixture {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> packed;
    std::vector<AssetRecord> records;

    // Each file is compressed on its own and paired with its key. The keys are in byte order, with
    // "/ü.txt" last because its UTF-8 bytes sort above ASCII.
    Fixture()
    {
        files = {
            { "/assets/index-abcd1234.css", "body{}" },
            { "/assets/index-abcd1234.js", "export {}" },
            { "/assets/onest-latin-ab12cd34.woff2", "wOF2" },
            { "/docs/index.html", "<p>docs</p>" },
            { "/guide.html", "<p>guide</p>" },
            { "/images/shape/grid-01.svg", "<svg/>" },
            { "/index.html", "<!doctype html><title>Morvane</title>" },
            { "/logo.png", png_bytes },
            { "/ü.txt", "umlaut" },
        };
        packed.reserve(files.size());
        for (auto const& [key, bytes] : files)
            packed.push_back(pack(bytes));
        for (size_t i = 0; i < files.size(); ++i)
            records.push_back({ files[i].first, packed[i] });
    }
    AssetTable table() const { return records; }
};

}

TEST(AssetLookup, ServesEachKindWithItsType)
{
    Fixture fixture;
    struct Case {
        char const* path;
        char const* body;
        char const* type;
    };
    // Trailing slashes, a missing ".html", percent escapes, queries and fragments all lead to the
    // stored key; ".txt" falls back to application/octet-stream.
    for (auto const& c : std::vector<Case> {
             { "", "<!doctype html><title>Morvane</title>", "text/html" },
             { "/", "<!doctype html><title>Morvane</title>", "text/html" },
             { "/index.html", "<!doctype html><title>Morvane</title>", "text/html" },
             { "/assets/index-abcd1234.js", "export {}", "text/javascript" },
             { "/assets/index-abcd1234.css", "body{}", "text/css" },
             { "/images/shape/grid-01.svg", "<svg/>", "image/svg+xml" },
             { "/assets/onest-latin-ab12cd34.woff2", "wOF2", "font/woff2" },
             { "/guide", "<p>guide</p>", "text/html" },
             { "/docs/", "<p>docs</p>", "text/html" },
             { "/%C3%BC.txt", "umlaut", "application/octet-stream" },
             { "/assets/index-abcd1234.js?v=3#top", "export {}", "text/javascript" },
         }) {
        auto asset = serve_asset(fixture.table(), c.path);
        ASSERT_TRUE(asset) << c.path;
        EXPECT_EQ(asset->bytes, c.body) << c.path;
        EXPECT_EQ(asset->content_type, c.type) << c.path;
    }
}

TEST(AssetLookup, LogoIsKnownByItsContent)
{
    Fixture fixture;
    auto asset = serve_asset(fixture.table(), "/logo.png");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->bytes, png_bytes);
    EXPECT_EQ(asset->content_type, "image/png");
    // A path with no extension still gets image/png from the content.
    EXPECT_EQ(asset_content_type("/picture", png_bytes), "image/png");
}

TEST(AssetLookup, UnknownPathsFallBackToTheEntryPage)
{
    Fixture fixture;
    // None of these has a candidate in the table, the malformed escape and the path under a file
    // included.
    for (auto const* path :
        { "/settings", "/channels/abc/videos/def/edit", "/assets/missing-00000000.js", "/%zz", "/index.html/extra" }) {
        auto asset = serve_asset(fixture.table(), path);
        ASSERT_TRUE(asset) << path;
        EXPECT_EQ(asset->content_type, "text/html") << path;
        EXPECT_EQ(asset->bytes, "<!doctype html><title>Morvane</title>") << path;
    }
}

TEST(AssetLookup, CandidatesFollowTheFixedOrder)
{
    // For "/" only the entry page is left.
    EXPECT_EQ(asset_candidates("/a/b/"),
        (std::vector<std::string> { "/a/b", "/a/b.html", "/a/b/index.html", "/index.html" }));
    EXPECT_EQ(asset_candidates("/"), std::vector<std::string> { "/index.html" });
}

TEST(AssetLookup, MissingEntryPageAndDamagedRecordsAreErrors)
{
    // With no entry page to fall back on, even "/" fails.
    EXPECT_FALSE(serve_asset({}, "/"));
    std::vector<AssetRecord> damaged { { "/index.html", "not brotli" } };
    auto asset = serve_asset(damaged, "/");
    ASSERT_FALSE(asset);
    EXPECT_NE(asset.error().find("/index.html"), std::string::npos);
}

TEST(AssetLookup, LargeAssetsDecompressWhole)
{
    std::string big(3 * 1024 * 1024 + 7, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) % 251);
    auto packed = pack(big);
    // Output of several MiB comes back whole, and a stream cut in half fails instead of giving a
    // prefix.
    EXPECT_EQ(brotli_decompress(packed), big);
    EXPECT_FALSE(brotli_decompress(packed.substr(0, packed.size() / 2)));
}
