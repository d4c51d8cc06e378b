#pragma once

#include <string>

namespace morvane {

// Replaces every ill-formed UTF-8 sequence (its maximal part) by U+FFFD; true when the
// text was well-formed already and nothing changed.
bool repair_utf8(std::string& text);

}
