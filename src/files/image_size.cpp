/*
 * Reads picture dimensions straight out of header bytes. image_size_from_header picks a format by
 * its leading bytes, then either reads width and height at fixed offsets or walks JPEG segments to
 * the frame header. read_image_size feeds it at most 256 KiB from read_file_head. The
 * little-endian helpers build on byte_at, the big-endian one on read_u16_be.
 */
#include "files/image_size.hpp"

#include "files/file_head.hpp"

#include <cassert>

namespace morvane {

namespace {

    constexpr std::size_t image_probe_bytes = 262144;
    // This is enough for every fixed-offset read: the furthest, the WEBP 'X' height, covers bytes
    // 27 to 29.
    constexpr std::size_t min_header_bytes = 30;

    uint32_t byte_at(std::string_view data, std::size_t offset)
    {
        return static_cast<uint8_t>(data[offset]);
    }

    uint32_t u16_le(std::string_view data, std::size_t offset)
    {
        // Low byte first: bytes 34 12 give 0x1234.
        return byte_at(data, offset) | (byte_at(data, offset + 1) << 8);
    }

    uint32_t u24_le(std::string_view data, std::size_t offset)
    {
        return u16_le(data, offset) | (byte_at(data, offset + 2) << 16);
    }

    uint32_t u32_le(std::string_view data, std::size_t offset)
    {
        return u24_le(data, offset) | (byte_at(data, offset + 3) << 24);
    }

    uint32_t u32_be(std::string_view data, std::size_t offset)
    {
        return (uint32_t { read_u16_be(data, offset) } << 16) | read_u16_be(data, offset + 2);
    }

    std::optional<ImageSize> webp_size(std::string_view data)
    {
        if (data.substr(8, 4) != "WEBP" || data.substr(12, 3) != "VP8")
            return std::nullopt;
        switch (data[15]) {
        case ' ':
            // Only the low 14 bits of each 16-bit value count.
            return ImageSize { u16_le(data, 26) & 0x3FFF, u16_le(data, 28) & 0x3FFF };
        case 'L': {
            uint32_t const v = u32_le(data, 21);
            // There are two 14-bit fields, each stored as one less than the size: low bits 99 and
            // next bits 49 give 100 by 50.
            return ImageSize { (v & 0x3FFF) + 1, ((v >> 14) & 0x3FFF) + 1 };
        }
        case 'X':
            return ImageSize { u24_le(data, 24) + 1, u24_le(data, 27) + 1 };
        default:
            return std::nullopt;
        }
    }

    // Walks the markers to the first start-of-frame; every read stays inside the data.
    std::optional<ImageSize> jpeg_size(std::string_view data)
    {
        // The two start bytes are skipped, and min_header_bytes makes the first marker and length
        // reads fall inside the data.
        std::size_t i = 2;
        while (true) {
            if (byte_at(data, i) != 0xFF)
                return std::nullopt;
            uint32_t const marker = byte_at(data, i + 1);
            std::size_t next;
            if (marker == 0xFF) {
                next = i + 1;
            } else if ((marker & 0xF0) == 0xC0 && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                // Height sits at i + 5 and width at i + 7, in that order.
                return ImageSize { read_u16_be(data, i + 7), read_u16_be(data, i + 5) };
            } else {
                // A marker at 2 with a length of 16 moves the walk to 20; the 0xFF filler case
                // above moves by one byte.
                next = i + 2 + read_u16_be(data, i + 2);
            }
            // Every read for the next marker lies within next + 8, so requiring next + 9 below the
            // size keeps the walk inside the data. Each step moves forward, so the walk ends.
            if (next + 9 >= data.size())
                return std::nullopt;
            i = next;
        }
    }

}

uint16_t read_u16_be(std::string_view buffer, std::size_t index)
{
    assert(index + 1 < buffer.size());
    return static_cast<uint16_t>((byte_at(buffer, index) << 8) | byte_at(buffer, index + 1));
}

std::optional<ImageSize> image_size_from_header(std::string_view data)
{
    if (data.size() < min_header_bytes)
        return std::nullopt;
    if (data.starts_with("\x89PNG"))
        return ImageSize { u32_be(data, 16), u32_be(data, 20) };
    if (data.starts_with("GIF"))
        return ImageSize { u16_le(data, 6), u16_le(data, 8) };
    if (data.starts_with("RIFF"))
        return webp_size(data);
    if (byte_at(data, 0) == 0xFF && byte_at(data, 1) == 0xD8)
        return jpeg_size(data);
    return std::nullopt;
}

std::optional<ImageSize> read_image_size(std::filesystem::path const& path)
{
    auto const head = read_file_head(path, image_probe_bytes);
    return head ? image_size_from_header(*head) : std::nullopt;
}

}
