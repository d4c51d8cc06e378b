/*
 * Matches a route pattern against decoded path segments one piece at a time. It records `:name`
 * captures in order and hands any trailing segments to `*`.
 */
#include "http/route_match.hpp"

namespace morvane {

std::optional<RouteMatch> match_route(std::string_view pattern, std::span<std::string const> segments)
{
    RouteMatch match;
    std::size_t index = 0;
    while (!pattern.empty()) {
        // Leading, doubled and trailing slashes in the pattern are skipped, so `/a//b/` matches
        // like `a/b`.
        if (pattern.front() == '/') {
            pattern.remove_prefix(1);
            continue;
        }
        auto piece = pattern.substr(0, pattern.find('/'));
        pattern.remove_prefix(piece.size());
        // `*` ends matching at once wherever it stands, and takes every remaining segment,
        // possibly none.
        if (piece == "*") {
            match.rest = segments.subspan(index);
            return match;
        }
        if (index == segments.size())
            return std::nullopt;
        // Example: `/items/:id` against `items`, `7` captures `7`, with rest empty.
        if (piece.starts_with(':'))
            match.params.push_back(segments[index]);
        else if (piece != segments[index])
            return std::nullopt;
        ++index;
    }
    if (index != segments.size())
        return std::nullopt;
    match.rest = segments.subspan(index);
    return match;
}

}
