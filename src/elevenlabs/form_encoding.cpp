/*
 * Percent-encodes bytes for form and query values, one byte at a time.
 */
#include "elevenlabs/form_encoding.hpp"

#include <cstdint>

namespace morvane {

std::string form_urlencode(std::string_view bytes)
{
    constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<uint8_t>(c);
        // For example, "a b/" gives "a+b%2F": the blank becomes "+", and "/" (0x2F) is written as
        // its high and low four bits in hex.
        bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '*' || byte == '-' || byte == '.' || byte == '_';
        if (kept) {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

}
