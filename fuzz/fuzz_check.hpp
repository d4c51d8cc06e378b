#pragma once

// What every target shares: the input as text, and a check whose failure ends the run as
// a crash, so that libFuzzer keeps the input that broke a promise of the code under test.

#include "text/utf8_repair.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace morvane::fuzz {

inline std::string_view as_text(uint8_t const* data, std::size_t size)
{
    return { reinterpret_cast<char const*>(data), size };
}

// Splits the input at its first line feed; without one, all of it is the head.
inline std::pair<std::string_view, std::string_view> split_first_line(std::string_view input)
{
    auto line_feed = input.find('\n');
    if (line_feed == std::string_view::npos)
        return { input, {} };
    return { input.substr(0, line_feed), input.substr(line_feed + 1) };
}

inline void require(bool holds, char const* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void require_utf8(std::string_view text, char const* what)
{
    require(is_valid_utf8(text), what);
}

}
