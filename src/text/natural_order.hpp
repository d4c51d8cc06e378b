#pragma once

// The one ordering of names shown to the user: case-insensitive under full Unicode
// lower-casing, runs of ASCII digits compared by value.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {

std::weak_ordering natural_cmp(std::string_view a, std::string_view b);

// The same order on texts already lower-cased by `lower_case_full`, so a sort can fold
// each name once instead of at every comparison.
std::string fold_for_natural_order(std::string_view text);
std::weak_ordering natural_cmp_folded(std::string_view a, std::string_view b);

// Stable sort of a random-access container by the natural order of the text that `key`
// gives for each element.
template<typename Container, typename Key>
void sort_natural(Container& items, Key key)
{
    std::vector<std::pair<std::string, std::size_t>> folded;
    folded.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        folded.emplace_back(fold_for_natural_order(key(items[i])), i);
    std::ranges::stable_sort(
        folded, [](auto const& a, auto const& b) { return natural_cmp_folded(a.first, b.first) < 0; });
    Container sorted;
    sorted.reserve(items.size());
    for (auto const& [text, index] : folded)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

}
