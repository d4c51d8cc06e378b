#pragma once

// The route matcher that every route table shares: a table is a list of rows with a
// method and a pattern, searched in order.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// What a row's pattern took from the path: the segments its ":name" pieces captured, in
// order, and whatever a trailing "*" matched.
struct RouteMatch {
    std::vector<std::string> params;
    std::span<std::string const> rest;
};

// The pattern's pieces, between slashes, are literal segments, ":name" for one captured
// segment, or a final "*" for every remaining segment (none included).
std::optional<RouteMatch> match_route(std::string_view pattern, std::span<std::string const> segments);

template<typename Row>
struct FoundRoute {
    Row const& row;
    RouteMatch match;
};

// The first row whose method and pattern fit; method "*" serves every method. Methods
// compare case-sensitively.
template<typename Row>
std::optional<FoundRoute<Row>> find_route(
    std::span<Row const> table, std::string_view method, std::span<std::string const> segments)
{
    for (auto const& row : table) {
        if (row.method != "*" && row.method != method)
            continue;
        if (auto match = match_route(row.pattern, segments))
            return FoundRoute<Row> { row, std::move(*match) };
    }
    return std::nullopt;
}

}
