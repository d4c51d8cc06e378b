#pragma once

// Long texts for the limits that count characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane::testing {

inline std::string repeat(std::string_view piece, std::size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

}
