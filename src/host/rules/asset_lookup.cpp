/*
 * Turns a page request path into a file from the compressed asset table. asset_candidates lists
 * the keys to try, find_asset bisects the path-sorted table for each, and serve_asset decompresses
 * the first hit with brotli_decompress and names its type with asset_content_type. Nothing is
 * cached, so every request decompresses anew.
 */
#include "host/rules/asset_lookup.hpp"

#include "http/url_decoding.hpp"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <utility>

namespace morvane {

namespace {

    bool ends_with(std::string_view text, std::string_view suffix)
    {
        return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
    }

}

std::vector<std::string> asset_candidates(std::string_view request_path)
{
    auto path = request_path.substr(0, request_path.find_first_of("?#"));
    if (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    // A malformed escape stays as written: it then simply matches no asset.
    std::string decoded = percent_decode_bytes(path);
    if (!decoded.empty() && decoded.front() == '/')
        decoded.erase(0, 1);
    // An empty path or "/" asks only for the entry page.
    if (decoded.empty())
        return { "/index.html" };
    // E.g. "/docs/?x=1" becomes "/docs", then "docs", giving "/docs", "/docs.html",
    // "/docs/index.html" and "/index.html"; only one trailing slash is dropped.
    std::string key = "/" + decoded;
    return { key, key + ".html", key + "/index.html", "/index.html" };
}

AssetRecord const* find_asset(AssetTable table, std::string_view key)
{
    // Needs the table sorted by path in the same byte order as this comparison; lower_bound then
    // lands on the only place a match can be.
    auto it = std::lower_bound(
        table.begin(), table.end(), key, [](AssetRecord const& record, std::string_view k) { return record.path < k; });
    if (it == table.end() || it->path != key)
        return nullptr;
    // Points into the table, so it stays valid only as long as the table's storage.
    return &*it;
}

std::optional<std::string> brotli_decompress(std::string_view packed)
{
    auto* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!decoder)
        return std::nullopt;
    std::string out;
    std::array<uint8_t, 64 * 1024> buffer;
    auto const* next_in = reinterpret_cast<uint8_t const*>(packed.data());
    size_t available_in = packed.size();
    BrotliDecoderResult result;
    // The decoder runs until it stops asking for output space; a truncated stream ends asking for
    // more input, which is not success.
    do {
        uint8_t* next_out = buffer.data();
        size_t available_out = buffer.size();
        result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<char const*>(buffer.data()), buffer.size() - available_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(decoder);
    // Input left over after the end of the stream also counts as damage.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0)
        return std::nullopt;
    return out;
}

std::string asset_content_type(std::string_view key, std::string_view bytes)
{
    // The logo is known by its content, whatever its name.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return "image/png";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types { {
        { ".html", "text/html" },
        { ".js", "text/javascript" },
        { ".mjs", "text/javascript" },
        { ".css", "text/css" },
        { ".svg", "image/svg+xml" },
        { ".woff2", "font/woff2" },
        { ".woff", "font/woff" },
        { ".ttf", "font/ttf" },
        { ".json", "application/json" },
        { ".webmanifest", "application/manifest+json" },
        { ".ico", "image/x-icon" },
        { ".webp", "image/webp" },
        { ".jpg", "image/jpeg" },
        { ".wasm", "application/wasm" },
    } };
    // The first matching suffix wins; an unlisted suffix gives the generic binary type.
    for (auto const& [suffix, type] : types) {
        if (ends_with(key, suffix))
            return std::string(type);
    }
    return "application/octet-stream";
}

std::expected<Asset, std::string> serve_asset(AssetTable table, std::string_view request_path)
{
    for (auto const& key : asset_candidates(request_path)) {
        auto const* record = find_asset(table, key);
        if (!record)
            continue;
        // The first candidate found decides: if it is damaged, the error is returned without
        // trying later candidates.
        auto bytes = brotli_decompress(record->brotli);
        if (!bytes)
            return std::unexpected("damaged asset " + key);
        auto type = asset_content_type(key, *bytes);
        return Asset { std::move(*bytes), std::move(type) };
    }
    // Reached only when even the entry page is absent from the table.
    return std::unexpected("asset not found: " + std::string(request_path));
}

}
