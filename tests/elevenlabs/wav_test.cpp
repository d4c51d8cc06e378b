/*
 * Checks the 44-byte mono 16-bit header that pcm_to_wav puts before the PCM bytes, and the byte
 * escaping of form_urlencode.
 */
#include "elevenlabs/form_encoding.hpp"
#include "elevenlabs/wav.hpp"

#include <cstring>
#include <gtest/gtest.h>

using namespace morvane;

namespace {

// Builds a little-endian value by folding bytes from the highest offset down.
uint32_t u32_at(std::string const& bytes, std::size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint16_t u16_at(std::string const& bytes, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

}

TEST(PcmToWav, WritesThe44ByteMono16BitHeader)
{
    std::string pcm("\x01\x02\x03\x04\x05\x06", 6);
    auto wav = pcm_to_wav(pcm, 44100);
    ASSERT_EQ(wav.size(), 50u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 50 - 8 = 42.
    EXPECT_EQ(u32_at(wav, 4), 42u);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32_at(wav, 16), 16u);
    EXPECT_EQ(u16_at(wav, 20), 1u);
    EXPECT_EQ(u16_at(wav, 22), 1u);
    EXPECT_EQ(u32_at(wav, 24), 44100u);
    // Byte rate is 44100 samples × 1 channel × 2 bytes = 88200, and block align is 2.
    EXPECT_EQ(u32_at(wav, 28), 88200u);
    EXPECT_EQ(u16_at(wav, 32), 2u);
    EXPECT_EQ(u16_at(wav, 34), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(u32_at(wav, 40), 6u);
    EXPECT_EQ(wav.substr(44), pcm);

    auto empty = pcm_to_wav("", 24000);
    EXPECT_EQ(empty.size(), 44u);
    // An empty body still gets a full header, with RIFF size 44 - 8 = 36 and data size 0.
    EXPECT_EQ(u32_at(empty, 4), 36u);
    EXPECT_EQ(u32_at(empty, 40), 0u);
}

TEST(FormUrlencode, KeepsTheSafeSetAndEscapesEveryOtherByte)
{
    EXPECT_EQ(form_urlencode("AZaz09*-._"), "AZaz09*-._");
    // A space becomes '+', while '/' and '~' are percent-escaped.
    EXPECT_EQ(form_urlencode("a b/c~"), "a+b%2Fc%7E");
    // Multibyte UTF-8 is escaped byte by byte, and a literal '+' or '%' is escaped too.
    EXPECT_EQ(form_urlencode("ж+%"), "%D0%B6%2B%25");
}
