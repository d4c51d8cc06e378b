#pragma once

// Protection of stored secrets at rest: AES-256-GCM under a random per-user key kept in a
// file of mode 0600. The text form is "enc:v1:" + base64(nonce | ciphertext | tag).

#include "error/app_error.hpp"

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

inline constexpr std::string_view protected_secret_prefix = "enc:v1:";

bool is_protected_secret(std::string_view text);

class SecretBox {
public:
    explicit SecretBox(std::filesystem::path key_path);

    std::filesystem::path const& key_path() const { return m_key_path; }

    // Creates the key file on first use. Errors never carry the secret.
    Result<std::string> protect(std::string_view secret);

    // None when the text is not ours to open: another user's key, a missing key file, or
    // a damaged or tampered value.
    std::optional<std::string> unprotect(std::string_view text);

private:
    using Key = std::array<unsigned char, 32>;

    Result<Key> key(bool create);

    std::filesystem::path m_key_path;
    std::mutex m_lock;
    std::optional<Key> m_key;
};

}
