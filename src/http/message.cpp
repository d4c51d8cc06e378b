#include "http/message.hpp"

#include <algorithm>

namespace morvane {

bool header_name_equals(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

static std::optional<std::string_view> find_header(HeaderList const& headers, std::string_view name)
{
    for (auto const& [key, value] : headers) {
        if (header_name_equals(key, name))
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
    std::erase_if(headers, [&](auto const& entry) { return header_name_equals(entry.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

}
