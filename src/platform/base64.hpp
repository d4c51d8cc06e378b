#pragma once

// Base64 (RFC 4648): the standard alphabet with padding, and the URL-safe alphabet
// without padding that identifiers use.

#include <optional>
#include <string>
#include <string_view>

namespace morvane {

std::string base64_encode(std::string_view bytes);

// Standard alphabet; padding optional, no white space. None for anything else.
std::optional<std::string> base64_decode(std::string_view text);

// "-" and "_" in place of "+" and "/", no "=" padding.
std::string base64url_encode_unpadded(std::string_view bytes);

// URL-safe alphabet, no padding. None for anything else.
std::optional<std::string> base64url_decode_unpadded(std::string_view text);

}
