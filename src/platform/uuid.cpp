/*
 * Makes random version-4 UUIDs from OpenSSL random bytes and writes them as lower-case
 * hexadecimal, with or without hyphens.
 */
#include "platform/uuid.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <openssl/rand.h>

namespace morvane {

namespace {

    std::array<uint8_t, 16> random_uuid_bytes()
    {
        std::array<uint8_t, 16> bytes {};
        // Without random bytes no identifier can be trusted to be unique; this never happens
        // on a working system.
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
            std::fputs("no random bytes for a UUID\n", stderr);
            std::abort();
        }
        // Sets the version nibble to 4 and the top two bits of byte 8 to 10 (the RFC 4122
        // variant), leaving 122 of the 128 bits random.
        bytes[6] = (bytes[6] & 0x0F) | 0x40;
        bytes[8] = (bytes[8] & 0x3F) | 0x80;
        return bytes;
    }

    std::string hex_uuid(bool hyphens)
    {
        constexpr char digits[] = "0123456789abcdef";
        auto bytes = random_uuid_bytes();
        std::string text;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // A hyphen before bytes 4, 6, 8 and 10 gives hex groups of 8, 4, 4, 4 and 12 digits.
            if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10))
                text += '-';
            // High nibble first, so byte 0x4A becomes "4a".
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 0x0F];
        }
        return text;
    }

}

std::string random_uuid()
{
    return hex_uuid(true);
}

std::string random_uuid_simple()
{
    return hex_uuid(false);
}

}
