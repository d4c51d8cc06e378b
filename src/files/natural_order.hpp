#pragma once

// The one ordering of names shown to the user: case-insensitive under full Unicode
// lower-casing, runs of ASCII digits compared by value.

#include <algorithm>
#include <compare>
#include <string_view>

namespace morvane {

std::weak_ordering natural_cmp(std::string_view a, std::string_view b);

// Stable sort by natural order of the text that `key` gives for each element.
template<typename Range, typename Key>
void sort_natural(Range& range, Key key)
{
    std::ranges::stable_sort(range, [&](auto const& a, auto const& b) { return natural_cmp(key(a), key(b)) < 0; });
}

}
