#include "platform/base64.hpp"

#include <array>
#include <cstdint>

namespace morvane {

namespace {

    constexpr std::string_view standard_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr std::string_view url_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

    std::string encode(std::string_view bytes, std::string_view alphabet, bool pad)
    {
        std::string out;
        out.reserve((bytes.size() + 2) / 3 * 4);
        std::size_t i = 0;
        for (; i + 3 <= bytes.size(); i += 3) {
            uint32_t n = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8
                | static_cast<uint8_t>(bytes[i + 2]);
            out += alphabet[n >> 18];
            out += alphabet[(n >> 12) & 63];
            out += alphabet[(n >> 6) & 63];
            out += alphabet[n & 63];
        }
        std::size_t left = bytes.size() - i;
        if (left == 0)
            return out;
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (left == 2)
            n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        if (left == 2)
            out += alphabet[(n >> 6) & 63];
        if (pad)
            out.append(3 - left, '=');
        return out;
    }

    std::array<int8_t, 256> reverse_table(std::string_view alphabet)
    {
        std::array<int8_t, 256> table;
        table.fill(-1);
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
        return table;
    }

    // `text` carries no padding here; a lone final character, or stray bits in the last one,
    // is not a canonical encoding.
    std::optional<std::string> decode(std::string_view text, std::array<int8_t, 256> const& table)
    {
        if (text.size() % 4 == 1)
            return std::nullopt;
        std::string out;
        out.reserve(text.size() / 4 * 3 + 2);
        uint32_t buffer = 0;
        int bits = 0;
        for (char c : text) {
            int8_t value = table[static_cast<uint8_t>(c)];
            if (value < 0)
                return std::nullopt;
            buffer = buffer << 6 | static_cast<uint32_t>(value);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out += static_cast<char>((buffer >> bits) & 0xFF);
            }
        }
        if ((buffer & ((1u << bits) - 1)) != 0)
            return std::nullopt;
        return out;
    }

}

std::string base64_encode(std::string_view bytes)
{
    return encode(bytes, standard_alphabet, true);
}

std::string base64url_encode_unpadded(std::string_view bytes)
{
    return encode(bytes, url_alphabet, false);
}

std::optional<std::string> base64_decode(std::string_view text)
{
    static auto const table = reverse_table(standard_alphabet);
    if (text.size() % 4 == 0) {
        std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
        text.remove_suffix(padding);
    }
    return decode(text, table);
}

std::optional<std::string> base64url_decode_unpadded(std::string_view text)
{
    static auto const table = reverse_table(url_alphabet);
    return decode(text, table);
}

}
