/*
 * Seals secrets with AES-256-GCM under a 32-byte key that is read from the key file, or created
 * there on the first sealing, and opens them again. protect and unprotect take m_lock before
 * calling key, which caches the key in m_key so a successful load reads the file only once. Only
 * protect may create the file. A sealed value is the prefix followed by base64 of a fresh 12-byte
 * nonce, the ciphertext (as long as the secret) and the 16-byte tag, and the fixed associated data
 * enters both directions.
 */
#include "platform/secret_box.hpp"

#include "files/file_io.hpp"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace morvane {

namespace {

    // The 12-byte GCM nonce, drawn fresh for every sealing and stored in front of the ciphertext.
    constexpr std::size_t nonce_size = 12;
    // The full 16-byte GCM tag, stored after the ciphertext and checked when opening.
    constexpr std::size_t tag_size = 16;
    // Binds a value to its purpose, so a sealed value from elsewhere cannot pass for a key.
    constexpr std::string_view associated_data = "morvane config.json elevenLabsKeys";

    // Frees the OpenSSL cipher context on every return path of protect and unprotect.
    struct CipherDeleter {
        void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
    };
    using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

    std::string base64_encode(std::string_view bytes)
    {
        // Four characters for each started group of three bytes, padding included, so 5 bytes give
        // 8 characters; the count EVP_EncodeBlock returns trims the string.
        std::string out(4 * ((bytes.size() + 2) / 3), '\0');
        auto const length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
            reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
        out.resize(static_cast<std::size_t>(length));
        return out;
    }

    std::optional<std::string> base64_decode(std::string_view text)
    {
        // Only whole, padded groups of four are accepted, which is the form base64_encode writes.
        // Empty text is refused, so a value with nothing after the prefix does not open.
        if (text.empty() || text.size() % 4 != 0)
            return std::nullopt;
        std::string out(3 * (text.size() / 4), '\0');
        auto const length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
            reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size()));
        // EVP_DecodeBlock returns -1 on characters outside the base64 alphabet.
        if (length < 0)
            return std::nullopt;
        // EVP_DecodeBlock counts padding as zero bytes.
        std::size_t const padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
        // Example: "QQ==" decodes to length 3 with padding 2, which leaves 1 byte.
        if (static_cast<std::size_t>(length) < padding)
            return std::nullopt;
        out.resize(static_cast<std::size_t>(length) - padding);
        return out;
    }

    // Puts the key path in front of the converted I/O message; the secret never reaches it.
    AppError key_file_error(std::filesystem::path const& path, std::error_code const& error)
    {
        auto converted = internal_from_io(error);
        converted.message = "secret key file " + path.string() + ": " + converted.message;
        return converted;
    }

}

bool is_protected_secret(std::string_view text)
{
    return text.starts_with(protected_secret_prefix);
}

SecretBox::SecretBox(std::filesystem::path key_path) : m_key_path(std::move(key_path)) { }

// Returns the cached key, else loads it from the file, which must hold exactly 32 bytes. Only a
// missing file with create set leads to a new random key; any other read error, and a missing file
// when opening, is returned as an error.
Result<SecretBox::Key> SecretBox::key(bool create)
{
    if (m_key)
        return *m_key;

    Key key;
    auto stored = read_file_bytes(m_key_path);
    if (stored) {
        if (stored->size() != key.size())
            return std::unexpected(AppError::internal("secret key file " + m_key_path.string() + " is damaged"));
        std::copy_n(stored->begin(), key.size(), key.begin());
        m_key = key;
        return key;
    }
    if (stored.error() != std::errc::no_such_file_or_directory || !create)
        return std::unexpected(key_file_error(m_key_path, stored.error()));

    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return std::unexpected(AppError::internal("no random bytes for the secret key"));
    // The key's folder is made first, so the first sealing also works in a configuration folder
    // that does not exist yet.
    if (auto folder = m_key_path.parent_path(); !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return std::unexpected(key_file_error(m_key_path, error));
    }
    // Never replaces a key that another writer made first.
    auto const error = create_file_exclusively(
        m_key_path, std::string_view(reinterpret_cast<char const*>(key.data()), key.size()), 0600);
    // Another writer created the file between the read and this write; reading it again with
    // create off adopts that key, so values sealed by either writer stay openable.
    if (error == std::errc::file_exists)
        return this->key(false);
    if (error)
        return std::unexpected(key_file_error(m_key_path, error));
    // Caches only once the file holds the key, so a failed write leaves nothing cached.
    m_key = key;
    return key;
}

Result<std::string> SecretBox::protect(std::string_view secret)
{
    std::lock_guard guard(m_lock);
    auto const key = TRY(this->key(true));

    // Layout nonce | ciphertext | tag, with the ciphertext as long as the secret: an 11-byte
    // secret gives 12 + 11 + 16 = 39 bytes.
    std::string sealed(nonce_size + secret.size() + tag_size, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    if (RAND_bytes(out, nonce_size) != 1)
        return std::unexpected(AppError::internal("no random bytes for a nonce"));

    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    // Each step runs only if all steps before it succeeded; the nonce just drawn at out is the IV.
    bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), out) == 1;
    // With a null output buffer the associated data is authenticated but not written anywhere.
    ok = ok
        && EVP_EncryptUpdate(context.get(), nullptr, &length,
               reinterpret_cast<unsigned char const*>(associated_data.data()), static_cast<int>(associated_data.size()))
            == 1;
    ok = ok
        && EVP_EncryptUpdate(context.get(), out + nonce_size, &length,
               reinterpret_cast<unsigned char const*>(secret.data()), static_cast<int>(secret.size()))
            == 1;
    ok = ok && EVP_EncryptFinal_ex(context.get(), out + nonce_size + length, &length) == 1;
    // The tag goes right after the ciphertext, at the offset fixed by the secret's size.
    ok = ok
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tag_size, out + nonce_size + secret.size()) == 1;
    if (!ok)
        return std::unexpected(AppError::internal("encryption of a stored secret failed"));
    return std::string(protected_secret_prefix) + base64_encode(sealed);
}

std::optional<std::string> SecretBox::unprotect(std::string_view text)
{
    // Text without the prefix is not a sealed value and is not opened.
    if (!is_protected_secret(text))
        return std::nullopt;
    auto sealed = base64_decode(text.substr(protected_secret_prefix.size()));
    // Anything shorter than nonce plus tag cannot be a sealed value; exactly 28 bytes is a sealed
    // empty secret.
    if (!sealed || sealed->size() < nonce_size + tag_size)
        return std::nullopt;

    std::lock_guard guard(m_lock);
    // Opening never creates a key file; without a key, nothing opens.
    auto const key = this->key(false);
    if (!key)
        return std::nullopt;

    auto const* in = reinterpret_cast<unsigned char const*>(sealed->data());
    auto const cipher_size = sealed->size() - nonce_size - tag_size;
    std::string plain(cipher_size, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    std::array<unsigned char, tag_size> tag;
    // The tag is the last 16 bytes of the decoded value.
    std::copy_n(in + nonce_size + cipher_size, tag_size, tag.begin());

    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), in) == 1;
    ok = ok
        && EVP_DecryptUpdate(context.get(), nullptr, &length,
               reinterpret_cast<unsigned char const*>(associated_data.data()), static_cast<int>(associated_data.size()))
            == 1;
    ok = ok && EVP_DecryptUpdate(context.get(), out, &length, in + nonce_size, static_cast<int>(cipher_size)) == 1;
    // The tag must be set before DecryptFinal_ex, which fails when the tag, nonce, associated data
    // or ciphertext differ; the partly decrypted text is then dropped and none returned.
    ok = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tag_size, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(context.get(), out + length, &length) == 1;
    if (!ok)
        return std::nullopt;
    return plain;
}

}
