#pragma once

// Percent decoding of paths, query strings and URL-encoded form bodies.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// Splits a URI path at "/", skips empty pieces and decodes each piece: "%XX" becomes
// that byte, "+" stays a plus sign, a value ends at the first raw "&", malformed UTF-8
// becomes U+FFFD. A piece that decodes to nothing stays as an empty segment.
std::vector<std::string> split_request_path(std::string_view path);

// application/x-www-form-urlencoded pairs: "&"-separated, empty pairs skipped, name and
// value split at the first "=", "+" as a blank; a repeated name keeps its last value.
std::map<std::string, std::string> parse_form_urlencoded(std::string_view text);

// Every "%XX" as that byte, everything else kept; the result may be any bytes.
std::string percent_decode_bytes(std::string_view text);

// One form-encoded name or value: "+" as a blank, "%XX" as a byte, anything else kept.
std::string decode_form_component(std::string_view text);

}
