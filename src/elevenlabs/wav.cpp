/*
 * Wraps raw 16-bit mono PCM in the 44-byte WAV header, with every number written little-endian.
 */
#include "elevenlabs/wav.hpp"

namespace morvane {

namespace {

    void put_u32(std::string& out, uint32_t value)
    {
        // Writes the low byte first.
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    }

    void put_u16(std::string& out, uint16_t value)
    {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>(value >> 8);
    }

}

std::string pcm_to_wav(std::string_view pcm, uint32_t sample_rate)
{
    auto length = static_cast<uint32_t>(pcm.size());
    std::string wav;
    wav.reserve(wav_header_size + pcm.size());
    wav += "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the data, so 1000 PCM bytes
    // give 1036.
    put_u32(wav, length + 36);
    wav += "WAVE";
    wav += "fmt ";
    put_u32(wav, 16);
    put_u16(wav, 1); // PCM
    put_u16(wav, 1); // mono
    put_u32(wav, sample_rate);
    // The byte rate is two bytes per sample, so 24000 Hz gives 48000.
    put_u32(wav, sample_rate * 2);
    put_u16(wav, 2);
    put_u16(wav, 16);
    wav += "data";
    put_u32(wav, length);
    wav += pcm;
    return wav;
}

}
