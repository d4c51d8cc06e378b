/*
 * Both splits find the last point with rfind and return views into the caller's text, valid only
 * while that text lives.
 */
#include "files/name_parts.hpp"

namespace morvane {

std::string_view file_extension(std::string_view name)
{
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot);
}

std::string_view file_stem(std::string_view name)
{
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return name;
    return name.substr(0, dot);
}

}
