/*
 * Tests the byte-level recognisers: audio and image type sniffing, type lookup from names and
 * extension lookup from types, judging a WAV head as 16-bit integer PCM, and reading picture
 * sizes. Small helpers build each input byte by byte in little- or big-endian order, so every case
 * spells out its layout.
 */
#include "files/file_types.hpp"
#include "files/image_size.hpp"
#include "files/wav_header.hpp"
#include "support/scratch_dir.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace morvane;
using namespace std::string_literals;

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// le16(0x1234) gives the bytes 0x34 then 0x12, and le32 puts its low half first; the be helpers
// put the high byte first.
std::string le16(uint32_t v)
{
    return bytes({ int(v & 0xFF), int((v >> 8) & 0xFF) });
}
std::string le32(uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}
std::string be16(uint32_t v)
{
    return bytes({ int((v >> 8) & 0xFF), int(v & 0xFF) });
}
std::string be32(uint32_t v)
{
    return be16(v >> 16) + be16(v & 0xFFFF);
}

std::string show(MimeType mime)
{
    // An empty MimeType prints as "none", so the expected values stay plain strings.
    return mime ? std::string(*mime) : "none";
}

// A WAV head: RIFF, optional chunks before "fmt ", then the format chunk.
std::string wav(uint16_t code, uint16_t bits, std::string const& before = {}, uint16_t sub_code = 0)
{
    // Fields in the order of a WAV format chunk: code, channels, sample rate, byte rate, block
    // align and bits per sample, 16 bytes in all.
    std::string fmt = le16(code) + le16(1) + le32(48000) + le32(96000) + le16(2) + le16(bits);
    // For code 0xFFFE the chunk grows by 24 bytes, and the first two bytes of its 16-byte
    // sub-format carry sub_code, which the cases use to decide the result.
    if (code == 0xFFFE)
        fmt += le16(22) + le16(bits) + le32(4) + le16(sub_code) + std::string(14, '\0');
    return "RIFF" + le32(1000) + "WAVE" + before + "fmt " + le32(uint32_t(fmt.size())) + fmt + "data" + le32(0);
}

}

TEST(SniffAudioMime, FollowsTheTestOrder)
{
    std::string const ogg_page = "OggS" + std::string(24, '\0');
    std::string const opus = ogg_page + "OpusHead";
    struct Case {
        std::string data;
        std::string expected;
    };
    // A cut "OpusHead" or "vorbis" gives none. A compatible brand counts only inside the declared
    // box size, unless that size, such as 0xFFFFFFFF, exceeds the data; then the brands that are
    // present are read.
    Case const cases[] = {
        { "ID3", "audio/mpeg" },
        { bytes({ 0xFF, 0xF1 }), "audio/aac" },
        { bytes({ 0xFF, 0xFB }), "audio/mpeg" },
        { bytes({ 0xFF, 0xE0 }), "none" },
        { bytes({ 0xFF }), "none" },
        { "", "none" },
        { "fLaC", "audio/flac" },
        { "RIFF" + le32(4) + "WAVE", "audio/wav" },
        { "RIFF" + le32(4) + "WAV", "none" },
        { opus.substr(0, 35), "none" },
        { opus, "audio/ogg" },
        { ogg_page + "\x01vorbis", "audio/ogg" },
        { ogg_page
                + "\x7F"
                  "FLAC",
            "audio/ogg" },
        { ogg_page + "\x01vorbi", "none" },
        { be32(16) + "ftypM4A " + le32(0), "audio/mp4" },
        { be32(20) + "ftypisom" + le32(0) + "M4B ", "audio/mp4" },
        // "M4A " as a compatible brand beyond the declared box size does not count.
        { be32(16) + "ftypisom" + le32(0) + "M4A ", "none" },
        { be32(0xFFFFFFFF) + "ftypisom" + le32(0) + "mp41M4A ", "audio/mp4" },
        { be32(8) + "ftyp", "none" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(show(sniff_audio_mime(c.data)), c.expected) << ::testing::PrintToString(c.data);
}

TEST(SniffImageMime, RecognisesTheFourFormatsOnly)
{
    struct Case {
        std::string data;
        std::string expected;
    };
    // A RIFF container is an image only in the WEBP form, and the JPEG start needs its third byte.
    Case const cases[] = {
        { "\x89PNG", "image/png" },
        { bytes({ 0xFF, 0xD8, 0xFF }), "image/jpeg" },
        { bytes({ 0xFF, 0xD8 }), "none" },
        { "GIF87a", "image/gif" },
        { "RIFF" + le32(4) + "WEBP", "image/webp" },
        { "RIFF" + le32(4) + "WAVE", "none" },
        { "<!DOCTYPE html><html>", "none" },
        { "", "none" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(show(sniff_image_mime(c.data)), c.expected) << ::testing::PrintToString(c.data);
}

TEST(MimeFromExtension, LooksUpTheLowerCasedExtension)
{
    EXPECT_EQ(show(image_mime_from_extension("PHOTO.JPG")), "image/jpeg");
    EXPECT_EQ(show(image_mime_from_extension("a.jpeg")), "image/jpeg");
    EXPECT_EQ(show(video_mime_from_extension("clip.MOV")), "video/quicktime");
    EXPECT_EQ(show(video_mime_from_extension("clip.m4v")), "video/mp4");
    // ".mp3" gives none, so a leading dot alone is not an extension; "clip.mp4" shows that the
    // audio lookup leaves out mp4.
    EXPECT_EQ(show(audio_mime_from_extension(".mp3")), "none");
    EXPECT_EQ(show(audio_mime_from_extension("voice.Opus")), "audio/ogg");
    EXPECT_EQ(show(audio_mime_from_extension("notes")), "none");
    EXPECT_EQ(show(audio_mime_from_extension("clip.mp4")), "none");
    EXPECT_EQ(extension_from_mime("image/jpeg"), ".jpg");
    EXPECT_EQ(extension_from_mime("image/webp"), ".webp");
    // Unknown types fall back to ".img", and the lookup compares type text exactly, so "IMAGE/PNG"
    // falls back too.
    EXPECT_EQ(extension_from_mime("image/bmp"), ".img");
    EXPECT_EQ(extension_from_mime("IMAGE/PNG"), ".img");
}

TEST(Pcm16Wav, JudgesTheFirstFormatChunk)
{
    // The reader reaches "fmt " past this chunk only if it rounds the odd size 5 up by the pad
    // byte.
    std::string const list = "LIST" + le32(5) + "abcde" + "\0"s; // odd size, one pad byte
    struct Case {
        std::string data;
        bool expected;
    };
    // The RIFF head takes 12 bytes and the "fmt " header 8 more, so bits per sample sit at bytes
    // 34 and 35, and a cut at 35 splits them. The JUNK size runs far past the data and must still
    // give false.
    Case const cases[] = {
        { wav(1, 16), true },
        { wav(1, 16, list), true },
        { wav(1, 24, list), false },
        { wav(3, 32), false },
        { wav(0xFFFE, 16, {}, 1), true },
        { wav(0xFFFE, 16, {}, 3), false },
        { wav(1, 16).substr(0, 15), false },
        { wav(1, 16).substr(0, 12 + 23), false }, // bits per sample cut off
        { "RIFF" + le32(0) + "WAVE" + "JUNK" + le32(0xFFFFFFF0) + std::string(16, '\0'), false },
        { "RIFX" + wav(1, 16).substr(4), false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_pcm16_wav_header(c.data), c.expected) << ::testing::PrintToString(c.data);

    morvane::testing::ScratchDir dir("pcm16");
    auto const path = dir / "test.wav";
    std::ofstream(path, std::ios::binary) << wav(1, 16, list);
    // The file form reads the same head from disk; a missing path and a directory both give false.
    EXPECT_TRUE(is_pcm16_wav(path));
    std::filesystem::remove(path);
    EXPECT_FALSE(is_pcm16_wav(path));
    EXPECT_FALSE(is_pcm16_wav(dir.path()));
}

TEST(ImageSize, ReadsEachFormatsHeader)
{
    auto padded = [](std::string data) {
        data.resize(std::max<std::size_t>(data.size(), 40), '\0');
        return data;
    };
    std::string const png = padded("\x89PNG\r\n\x1A\n" + be32(13) + "IHDR" + be32(640) + be32(480));
    std::string const gif = padded("GIF89a" + le16(320) + le16(200));
    // The width field has its top two bits set. 0xC000 | 800 masked to its low 14 bits is 800,
    // which is the expected width.
    std::string const vp8
        = padded("RIFF" + le32(0) + "WEBPVP8 " + le32(0) + std::string(6, '\0') + le16(0xC000 | 800) + le16(600));
    // Width minus one sits in bits 0 to 13 and height minus one in bits 14 to 27, so the reader
    // adds one to each.
    uint32_t const lossless_bits = (1024 - 1) | ((768 - 1) << 14);
    std::string const vp8l = padded("RIFF" + le32(0) + "WEBPVP8L" + le32(0) + "\x2F" + le32(lossless_bits));
    // The three-byte fields hold 1919 and 1079, which the reader turns into 1920 by 1080.
    std::string const vp8x
        = padded("RIFF" + le32(0) + "WEBPVP8X" + le32(0) + le32(0) + le32(1919).substr(0, 3) + le32(1079).substr(0, 3));
    // An extra 0xFF before the frame marker is a fill byte. The frame header lists height 720
    // before width 1280, which is why the expected size is written the other way round.
    std::string const jpeg = padded(bytes({ 0xFF, 0xD8, 0xFF, 0xE0 }) + be16(16) + std::string(14, 'j')
        + bytes({ 0xFF, 0xFF, 0xC2 }) + be16(17) + "\x08" + be16(720) + be16(1280) + std::string(12, '\0'));
    // The segment declares 100 bytes, but the padded data ends long before that.
    std::string const dht_only = padded(bytes({ 0xFF, 0xD8, 0xFF, 0xC4 }) + be16(100));

    struct Case {
        std::string name;
        std::string data;
        std::optional<ImageSize> expected;
    };
    Case const cases[] = {
        { "png", png, ImageSize { 640, 480 } },
        { "gif", gif, ImageSize { 320, 200 } },
        { "webp lossy", vp8, ImageSize { 800, 600 } },
        { "webp lossless", vp8l, ImageSize { 1024, 768 } },
        { "webp extended", vp8x, ImageSize { 1920, 1080 } },
        { "progressive jpeg after a fill byte", jpeg, ImageSize { 1280, 720 } },
        { "jpeg whose segment runs past the data", dht_only, std::nullopt },
        { "jpeg with a lying length", padded(bytes({ 0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF })), std::nullopt },
        { "29 bytes", png.substr(0, 29), std::nullopt },
        { "riff without webp", padded("RIFF" + le32(0) + "WAVEfmt "), std::nullopt },
        { "webp of another kind", padded("RIFF" + le32(0) + "WEBPVP8Q"), std::nullopt },
        { "html", padded("<html><body>hello</body></html>"), std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(image_size_from_header(c.data), c.expected) << c.name;
}

TEST(ImageSize, ReadsNoFurtherThan256KiB)
{
    // Each segment declares 0xFFFF bytes: its two length bytes plus 0xFFFD zeros, so each copy
    // without the start adds 65537 bytes.
    std::string const far_frame
        = "\xFF\xD8" + std::string(1, '\xFF') + "\xE0" + be16(0xFFFF) + std::string(0xFFFD, '\0');
    std::string data = far_frame + far_frame.substr(2) + far_frame.substr(2) + far_frame.substr(2);
    // The start plus four segments make 262150 bytes, so this frame header lies beyond the first
    // 262144 bytes.
    data += bytes({ 0xFF, 0xC0 }) + be16(17) + "\x08" + be16(10) + be16(20) + std::string(20, '\0');
    ASSERT_GT(data.size(), 262144u);
    morvane::testing::ScratchDir dir("far-frame");
    auto const path = dir / "far-frame.jpg";
    std::ofstream(path, std::ios::binary) << data;
    EXPECT_EQ(read_image_size(path), std::nullopt);
    std::filesystem::remove(path);
    EXPECT_EQ(read_image_size(path), std::nullopt);
}
