/*
 * Tells whether an address lies on the page's origin or on the api origin, by a prefix match
 * followed by a boundary check.
 */
#include "host/rules/page_origin.hpp"

namespace morvane {

namespace {

    // The text after `origin` when `uri` is that origin or lies below it.
    std::optional<std::string_view> below_origin(std::string_view uri, std::string_view origin)
    {
        if (!uri.starts_with(origin))
            return std::nullopt;
        auto rest = uri.substr(origin.size());
        if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
            return std::nullopt;
        return rest;
    }

}

bool is_own_page(std::string_view uri)
{
    return below_origin(uri, app_origin).has_value();
}

std::optional<std::string> api_request_target(std::string_view uri)
{
    auto rest = below_origin(uri, api_base_url);
    if (!rest)
        return std::nullopt;
    auto target = rest->substr(0, rest->find('#'));
    if (target.empty() || target.front() != '/')
        return "/" + std::string(target);
    return std::string(target);
}

}
