/*
 * Decides whether a WAV file declares 16-bit integer PCM. It reads at most the first 64 KiB and
 * walks the RIFF chunks after the 12-byte RIFF/WAVE header until it finds the "fmt " chunk. Every
 * read is checked against the bytes in hand, so a short header, a chunk size pointing past them or
 * a missing format chunk gives false.
 */
#include "files/wav_header.hpp"

#include "files/file_head.hpp"

#include <cstdint>

namespace morvane {

namespace {

    constexpr std::size_t wav_probe_bytes = 65536;

    uint16_t u16_le(std::string_view data, std::size_t offset)
    {
        return static_cast<uint16_t>(
            static_cast<uint8_t>(data[offset]) | (static_cast<uint8_t>(data[offset + 1]) << 8));
    }

    uint32_t u32_le(std::string_view data, std::size_t offset)
    {
        return uint32_t { u16_le(data, offset) } | (uint32_t { u16_le(data, offset + 2) } << 16);
    }

}

bool is_pcm16_wav_header(std::string_view data)
{
    if (data.size() < 16 || !data.starts_with("RIFF") || data.substr(8, 4) != "WAVE")
        return false;
    // 64-bit offsets: a chunk size near 4 GiB must not wrap the walk back into the data.
    uint64_t offset = 12;
    while (true) {
        if (offset + 8 > data.size())
            return false;
        if (data.substr(offset, 4) == "fmt ") {
            uint64_t const c = offset;
            if (c + 10 > data.size())
                return false;
            uint16_t code = u16_le(data, c + 8);
            // 0xFFFE is the extensible format; its real format code is in the first two bytes of
            // the subformat GUID, 24 bytes into the chunk body.
            if (code == 0xFFFE) {
                if (c + 34 > data.size())
                    return false;
                code = u16_le(data, c + 32);
            }
            if (c + 24 > data.size())
                return false;
            return code == 1 && u16_le(data, c + 22) == 16;
        }
        uint32_t const size = u32_le(data, offset + 4);
        // Odd-sized chunks carry a pad byte, so a 25-byte chunk at offset 12 moves the walk to 12
        // + 8 + 25 + 1 = 46.
        offset += 8 + uint64_t { size } + (size & 1);
        if (offset + 4 > data.size())
            return false;
    }
}

bool is_pcm16_wav(std::filesystem::path const& path)
{
    auto const head = read_file_head(path, wav_probe_bytes);
    return head && is_pcm16_wav_header(*head);
}

}
