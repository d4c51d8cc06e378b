#pragma once

// How the window host answers the page's requests for its own files.

#include "host/rules/asset_table.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The keys tried for a request path (query and fragment allowed), in order; the last is
// always the entry page.
std::vector<std::string> asset_candidates(std::string_view request_path);

AssetRecord const* find_asset(AssetTable table, std::string_view key);

// The first candidate the table holds, decompressed anew; the error names the missing path.
std::expected<Asset, std::string> serve_asset(AssetTable table, std::string_view request_path);

std::string asset_content_type(std::string_view key, std::string_view bytes);

std::optional<std::string> brotli_decompress(std::string_view packed);

}
