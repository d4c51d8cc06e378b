/*
 * Encodes and decodes base64 in two alphabets through one shared pair of routines: encode takes
 * the alphabet and whether to pad, and decode takes a 256-entry reverse table built once per
 * alphabet in a function-local static. The padded decoder strips trailing '=' before calling the
 * shared decoder, so both decoders see unpadded text and reject the same non-canonical forms.
 */
#include "platform/base64.hpp"

#include <array>
#include <cstdint>

namespace morvane {

namespace {

    constexpr std::string_view standard_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr std::string_view url_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

    // Bodies of many MiB pass through here (the API pipe), so the loops write through a
    // pointer into text sized once, a whole group at a time.
    std::string encode(std::string_view bytes, std::string_view alphabet, bool pad)
    {
        auto const* in = reinterpret_cast<unsigned char const*>(bytes.data());
        std::size_t const whole = bytes.size() / 3;
        std::size_t const left = bytes.size() % 3;
        // Example: 5 bytes give one whole group and 2 left over, so 4 + 4 = 8 characters padded or
        // 4 + 3 = 7 unpadded.
        std::size_t const size = whole * 4 + (left == 0 ? 0 : pad ? 4 : left + 1);
        char const* digits = alphabet.data();
        std::string out;
        // g++ 12 hands the operation the grown capacity, not `size`: write only `size`.
        out.resize_and_overwrite(size, [&](char* o, std::size_t) {
            for (std::size_t group = 0; group < whole; ++group, in += 3, o += 4) {
                // Three bytes form 24 bits, read as four 6-bit alphabet indices from the top.
                uint32_t n = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
                o[0] = digits[n >> 18];
                o[1] = digits[(n >> 12) & 63];
                o[2] = digits[(n >> 6) & 63];
                o[3] = digits[n & 63];
            }
            if (left != 0) {
                // Missing bytes of a partial group count as zero.
                uint32_t n = uint32_t(in[0]) << 16 | (left == 2 ? uint32_t(in[1]) << 8 : 0);
                o[0] = digits[n >> 18];
                o[1] = digits[(n >> 12) & 63];
                if (left == 2)
                    o[2] = digits[(n >> 6) & 63];
                if (pad) {
                    // One byte left puts '=' at o[2] and o[3]; two bytes left put it only at o[3].
                    o[2 + (left == 2)] = '=';
                    o[3] = '=';
                }
            }
            // The returned count becomes the string's final length.
            return size;
        });
        return out;
    }

    std::array<int8_t, 256> reverse_table(std::string_view alphabet)
    {
        std::array<int8_t, 256> table;
        // Every byte not in the alphabet maps to -1.
        table.fill(-1);
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
        return table;
    }

    // `text` carries no padding here; a lone final character, or stray bits in the last one,
    // is not a canonical encoding.
    std::optional<std::string> decode(std::string_view text, std::array<int8_t, 256> const& table)
    {
        std::size_t const whole = text.size() / 4;
        std::size_t const left = text.size() % 4;
        // A single leftover character carries only 6 bits, less than one byte.
        if (left == 1)
            return std::nullopt;
        // Example: 6 characters give one group and 2 left, so 3 + 1 = 4 bytes; 3 left would add 2
        // bytes.
        std::size_t const size = whole * 3 + (left == 0 ? 0 : left - 1);
        auto const* in = reinterpret_cast<unsigned char const*>(text.data());
        bool valid = true;
        std::string out;
        out.resize_and_overwrite(size, [&](char* o, std::size_t) {
            // A character outside the alphabet reads as -1, which sets the sign of `bad`.
            int32_t bad = 0;
            for (std::size_t group = 0; group < whole; ++group, in += 4, o += 3) {
                int32_t a = table[in[0]], b = table[in[1]], c = table[in[2]], d = table[in[3]];
                bad |= a | b | c | d;
                // An invalid -1 turns into high bits here; the output is discarded since `bad` is
                // already negative.
                uint32_t n = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
                o[0] = static_cast<char>(n >> 16);
                o[1] = static_cast<char>(n >> 8);
                o[2] = static_cast<char>(n);
            }
            if (left != 0) {
                int32_t a = table[in[0]], b = table[in[1]], c = left == 3 ? table[in[2]] : 0;
                bad |= a | b | c;
                uint32_t n = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6;
                // The bits below the last whole byte must be zero.
                bad |= (n & (left == 2 ? 0xFFFF : 0xFF)) != 0 ? -1 : 0;
                o[0] = static_cast<char>(n >> 16);
                if (left == 3)
                    o[1] = static_cast<char>(n >> 8);
            }
            // All characters are decoded before validity is judged once here.
            valid = bad >= 0;
            return size;
        });
        if (!valid)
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
    // Padding is stripped only when the length is a multiple of 4, so "QQ==" becomes "QQ"; a '='
    // anywhere else, as in "QQ=", stays and fails as outside the alphabet.
    if (text.size() % 4 == 0) {
        std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
        text.remove_suffix(padding);
    }
    return decode(text, table);
}

std::optional<std::string> base64url_decode_unpadded(std::string_view text)
{
    // No padding is stripped, so any '=' makes the text fail.
    static auto const table = reverse_table(url_alphabet);
    return decode(text, table);
}

}
