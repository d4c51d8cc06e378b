#pragma once

// The quoted strings of header parameters (Content-Type, Content-Disposition).

#include <string>
#include <string_view>

namespace morvane {

// What a backslash inside the quotes takes as it is: any character, as HTTP has it, or only
// a quote, as browsers write form-data names.
enum class QuotedEscapes { Any, QuoteOnly };

// The quoted string that `text` starts with (`text[0]` == '"'), without its quotes; consumes
// through the closing quote, or to the end when there is none.
std::string collect_quoted_string(std::string_view& text, QuotedEscapes escapes);

}
