/*
 * Tests standard base64 with padding and URL-safe base64 without padding. It uses the RFC 4648
 * vectors, round trips over all 256 byte values, and checks that non-canonical text is refused.
 * The decoders return a value that is empty on refusal.
 */
#include "platform/base64.hpp"

#include <gtest/gtest.h>

using namespace morvane;

TEST(Base64, Rfc4648VectorsRoundTrip)
{
    std::pair<std::string_view, std::string_view> const vectors[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    for (auto const& [bytes, text] : vectors) {
        EXPECT_EQ(base64_encode(bytes), text);
        EXPECT_EQ(base64_decode(text), bytes);
    }
    std::string all_bytes;
    for (int i = 0; i < 256; ++i)
        all_bytes += static_cast<char>(i);
    EXPECT_EQ(base64_decode(base64_encode(all_bytes)), all_bytes);
    EXPECT_EQ(base64url_decode_unpadded(base64url_encode_unpadded(all_bytes)), all_bytes);
}

TEST(Base64, UrlSafeAlphabetWithoutPadding)
{
    // Bytes FB FF use the last two alphabet letters: '+' and '/' in the standard form, '-' and '_'
    // in the URL form.
    EXPECT_EQ(base64url_encode_unpadded("\xFB\xFF"), "-_8");
    EXPECT_EQ(base64_encode("\xFB\xFF"), "+/8=");
    EXPECT_EQ(base64url_decode_unpadded("-_8"), "\xFB\xFF");
}

TEST(Base64, RefusesWhatIsNotCanonical)
{
    // Refused: wrong padding length, a lone character, invalid characters, a space, nonzero unused
    // bits in "Zh==", URL letters, and padding followed by more text.
    for (auto text : { "Zg=", "Zg===", "Z", "Zm9v!", "Zm 9v", "Zh==", "-_8=", "Zg==Zg==", "=" })
        EXPECT_FALSE(base64_decode(text).has_value()) << text;
    // Unpadded text is still accepted by the standard decoder.
    EXPECT_EQ(base64_decode("Zg"), "f");
    // The URL decoder refuses standard letters, any padding, nonzero unused bits and a lone
    // character.
    for (auto text : { "+/8", "Zg==", "Zh", "a" })
        EXPECT_FALSE(base64url_decode_unpadded(text).has_value()) << text;
}
