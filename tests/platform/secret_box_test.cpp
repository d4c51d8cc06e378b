/*
 * Checks that SecretBox seals and opens secrets with a 32-byte key file kept at a path. The key
 * file is created on the first protect and is shared by every box pointed at that path. Sealed
 * text is prefixed "enc:v1:" and uses a fresh nonce each time. unprotect gives nullopt for
 * anything it cannot open, and never creates a key file. A damaged key file makes protect fail
 * without overwriting that file.
 */
#include "platform/secret_box.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace morvane;
using namespace morvane::testing;

TEST(SecretBox, RoundTripsUnderAFreshPrivateKey)
{
    // The key's parent folder "data" does not exist yet, so protect must create the missing
    // folders as well.
    ScratchDir dir;
    auto const key_path = dir / "data" / "secret.key";
    SecretBox box(key_path);
    // The list covers an ordinary token, the empty string and non-ASCII text with spaces.
    for (std::string_view secret : { "sk_0123456789abcdef", "", "ключ з пробілом" }) {
        auto sealed = box.protect(secret);
        ASSERT_TRUE(sealed.has_value()) << sealed.error().message;
        EXPECT_TRUE(sealed->starts_with("enc:v1:"));
        // find("") would always match at position 0, so for the empty secret the test searches for
        // a byte that cannot appear in the encoded text instead.
        EXPECT_EQ(sealed->find(secret.empty() ? "\x01" : secret), std::string::npos);
        EXPECT_EQ(box.unprotect(*sealed), secret);
        // A second box reads the same key file.
        EXPECT_EQ(SecretBox(key_path).unprotect(*sealed), secret);
    }
    EXPECT_NE(box.protect("same").value(), box.protect("same").value()) << "every value gets its own nonce";

    struct stat info { };
    ASSERT_EQ(::stat(key_path.c_str(), &info), 0);
    // The new key file is readable and writable by its owner only, and holds exactly 32 raw bytes.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST(SecretBox, RefusesWhatItCannotOpen)
{
    ScratchDir dir;
    SecretBox box(dir / "secret.key");
    SecretBox other(dir / "other.key");
    auto sealed = box.protect("sk_live").value();

    std::string tampered = sealed;
    // One character near the end of the encoding is changed, to B if it was A and to A otherwise,
    // so the text always differs from the sealed value.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    // The list holds text sealed under another key, the tampered text, an empty payload,
    // characters outside the encoding, a payload too short to hold a nonce, padding only, and text
    // without the prefix. Each one must be refused.
    for (std::string const& text :
        { other.protect("x").value(), tampered, std::string("enc:v1:"), std::string("enc:v1:!!!!"),
            std::string("enc:v1:AAAA"), std::string("enc:v1:===="), std::string("sk_plain") })
        EXPECT_EQ(box.unprotect(text), std::nullopt) << text;
    EXPECT_NE(box.unprotect(other.protect("y").value()), "y");

    // Without its key file nothing opens, and reading never creates one.
    SecretBox fresh(dir / "none" / "secret.key");
    EXPECT_EQ(fresh.unprotect(sealed), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

TEST(SecretBox, DamagedKeyFileIsAnErrorWithoutTheSecret)
{
    ScratchDir dir;
    // Five bytes where 32 are expected.
    write_bytes(dir / "secret.key", "short");
    SecretBox box(dir / "secret.key");
    auto sealed = box.protect("sk_hidden");
    ASSERT_FALSE(sealed.has_value());
    EXPECT_EQ(sealed.error().message.find("sk_hidden"), std::string::npos);
    EXPECT_EQ(read_bytes(dir / "secret.key"), "short") << "an existing key file is never replaced";
}
