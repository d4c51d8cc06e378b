/*
 * Reads one quoted parameter value without its quotes, resolving backslash escapes as the caller's
 * mode allows.
 */
#include "http/quoted_string.hpp"

namespace morvane {

std::string collect_quoted_string(std::string_view& text, QuotedEscapes escapes)
{
    std::string value;
    text.remove_prefix(1);
    while (!text.empty()) {
        char c = text.front();
        text.remove_prefix(1);
        if (c == '"')
            break;
        // Under QuoteOnly, a backslash before any character other than a quote stays in the value
        // as it is.
        if (c == '\\' && !text.empty() && (escapes == QuotedEscapes::Any || text.front() == '"')) {
            value += text.front();
            text.remove_prefix(1);
            continue;
        }
        value += c;
    }
    return value;
}

}
