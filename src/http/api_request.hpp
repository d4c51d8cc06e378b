#pragma once

// The request as the router hands it to handlers: the host's request with its path and
// query already decoded.

#include "http/message.hpp"

#include <map>
#include <string>
#include <vector>

namespace morvane {

struct ApiRequest {
    HttpRequest request; // headers and body as the host gave them
    std::string method; // exactly as sent; compared case-sensitively
    std::vector<std::string> segments; // decoded path segments, empty pieces skipped
    std::map<std::string, std::string> query; // a repeated name keeps its last value
};

// The request with its path split into decoded segments and its query decoded.
ApiRequest decode_api_request(HttpRequest request);

}
