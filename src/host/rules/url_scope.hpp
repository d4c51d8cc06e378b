#pragma once

// Which addresses the page may have opened in the user's browser.

#include <string>
#include <string_view>
#include <vector>

namespace morvane {

struct UrlScope {
    std::vector<std::string> allowed;
    std::vector<std::string> denied;

    bool admits(std::string_view url) const;
};

// Whole-text, case-sensitive; "*" is any run of characters, "/" included.
bool url_pattern_matches(std::string_view pattern, std::string_view text);

}
