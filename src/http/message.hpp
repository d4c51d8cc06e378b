#pragma once

// The request and answer as they cross the api scheme: whole, but for a whole-file
// answer's body, which is read from the file as it goes out.

#include "http/file_body.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string uri; // path and optional query
    HeaderList headers;
    std::string body;

    std::optional<std::string_view> header(std::string_view name) const;
};

struct HttpResponse {
    uint16_t status { 200 };
    HeaderList headers;
    std::string body;
    // Sent in place of `body`, which then stays empty.
    std::optional<FileBody> file_body;

    std::optional<std::string_view> header(std::string_view name) const;
    // Sets a header, replacing every value already there under that name.
    void set_header(std::string_view name, std::string value);
};

}
