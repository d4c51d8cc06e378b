/*
 * Tests hardware_h264_encoders. It keeps only H.264 encoders whose category is exactly the
 * hardware video encoder class, drops the repeated name and returns the names sorted.
 */
#include "host/rules/hardware_encoders.hpp"

#include <gtest/gtest.h>

using namespace morvane;

TEST(HardwareEncoders, KeepsOnlyHardwareVideoEncodersOfH264)
{
    std::vector<MediaElementFactory> const factories {
        { "x264enc", "Codec/Encoder/Video" },
        { "vah264enc", "Codec/Encoder/Video/Hardware" },
        { "nvh264enc", "Codec/Encoder/Video/Hardware" },
        { "vah265enc", "Codec/Encoder/Video/Hardware" },
        { "vah264dec", "Codec/Decoder/Video/Hardware" },
        { "v4l2h264enc", "Codec/Encoder/Video/Hardware" },
        { "vah264enc", "Codec/Encoder/Video/Hardware" },
        { "fakeh264enc", "Codec/Encoder/Video/Hardwarelike" },
        { "openh264enc", "Codec/Encoder/Video" },
    };
    EXPECT_EQ(
        hardware_h264_encoders(factories), (std::vector<std::string> { "nvh264enc", "v4l2h264enc", "vah264enc" }));
    EXPECT_TRUE(hardware_h264_encoders({}).empty());
}
