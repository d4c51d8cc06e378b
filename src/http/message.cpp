/*
 * Looks up and replaces headers on a request or a response, matching names without regard to ASCII
 * case; a lookup returns the first match in list order.
 */
#include "http/message.hpp"

#include "text/ascii_case.hpp"

#include <algorithm>

namespace morvane {

static std::optional<std::string_view> find_header(HeaderList const& headers, std::string_view name)
{
    for (auto const& [key, value] : headers) {
        if (equals_ignoring_ascii_case(key, name))
            return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::string_view> HttpRequest::header(std::string_view name) const
{
    return find_header(headers, name);
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const
{
    return find_header(headers, name);
}

void HttpResponse::set_header(std::string_view name, std::string value)
{
    // Every existing spelling of the name is removed before the new header is appended, so the
    // header ends up last and appears only once.
    std::erase_if(headers, [&](auto const& entry) { return equals_ignoring_ascii_case(entry.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

}
