#pragma once

// A MIME type text (a Content-Type value) read as the WHATWG MIME Sniffing Standard
// parses it: type, subtype and parameter names without regard to case.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {

struct MimeType {
    std::string type; // lower case
    std::string subtype; // lower case
    std::vector<std::pair<std::string, std::string>> parameters; // names lower case; first one wins

    std::optional<std::string_view> parameter(std::string_view name) const;
};

std::optional<MimeType> parse_mime_type(std::string_view text);

}
