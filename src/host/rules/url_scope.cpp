/*
 * Matches addresses against glob patterns in which "*" is the only wildcard. An address is
 * admitted when some allowed pattern matches it and no denied pattern does, so a deny always wins.
 */
#include "host/rules/url_scope.hpp"

#include <algorithm>

namespace morvane {

bool url_pattern_matches(std::string_view pattern, std::string_view text)
{
    // Greedy matching with one backtrack point: the last "*" seen is widened on mismatch.
    size_t p = 0, t = 0;
    size_t star = std::string_view::npos, star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star absorbs one more character and matching resumes after
            // it: "a*c" on "abxc" lets the star take "b", then "bx", and then "c" matches.
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool UrlScope::admits(std::string_view url) const
{
    auto matches = [url](std::string const& pattern) { return url_pattern_matches(pattern, url); };
    // An empty allowed list admits no address.
    return std::ranges::any_of(allowed, matches) && std::ranges::none_of(denied, matches);
}

}
