#pragma once

// Case rules for names that protocols and formats spell in ASCII (header names, MIME
// types, charset labels, field labels): only A to Z change, every other byte stays.

#include <algorithm>
#include <string>
#include <string_view>

namespace morvane {

constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = ascii_lower(c);
    return lowered;
}

constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}
