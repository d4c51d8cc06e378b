#pragma once

// Bytes to UTF-8 text by a WHATWG encoding label.

#include <string>
#include <string_view>

namespace morvane {

// Decodes by the encoding that the label names in the WHATWG Encoding Standard (ASCII case
// and surrounding blanks ignored); an empty or unknown label means UTF-8. A leading UTF-8,
// UTF-16LE or UTF-16BE byte-order mark is dropped and wins over the label. Never fails:
// malformed input becomes U+FFFD.
std::string decode_text(std::string_view bytes, std::string_view label);

}
