#pragma once

#include <string>
#include <string_view>

namespace morvane {

bool is_valid_utf8(std::string_view bytes);

// Every ill-formed sequence (its maximal part) replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view bytes);

// The same, in place; true when the text was well-formed already and nothing changed.
bool repair_utf8(std::string& text);

}
