/*
 * Downloads the uv archive and the ".sha256" file beside it from the same base. The archive is
 * accepted only when the SHA-256 of its bytes, computed with OpenSSL's EVP_Digest, equals the
 * first word of that file.
 */
#include "transcribe/uv_download.hpp"

#include "text/ascii_case.hpp"

#include <cctype>
#include <openssl/evp.h>

namespace morvane {

std::expected<std::string, std::string> parse_sha256_file(std::string_view text)
{
    size_t start = 0;
    // Skips leading whitespace and takes the first word. For example, "  ABCD…(64 digits)
    // uv.tar.gz" yields those 64 digits, lower-cased.
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    size_t end = start;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    std::string digest(text.substr(start, end - start));
    // The word must be exactly 64 characters, all hex digits.
    bool hex = digest.size() == 64;
    for (auto& c : digest) {
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        c = ascii_lower(c);
    }
    if (!hex)
        return std::unexpected(std::string("the checksum file holds no SHA-256 digest"));
    return digest;
}

std::string sha256_hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte becomes two hex digits, high nibble first: 0x3f gives "3f".
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 0xF];
    }
    return out;
}

std::expected<std::string, std::string> download_uv(
    std::string const& base, DownloadLimits const& limits, std::atomic<bool> const* cancel)
{
    std::string archive_url = base + "/" + std::string(uv_archive_name);
    auto archive = download_bytes(archive_url, base, limits, cancel);
    if (!archive)
        return archive;
    auto checksum_file = download_bytes(archive_url + ".sha256", base, limits, cancel);
    if (!checksum_file)
        return std::unexpected(checksum_file.error());
    auto expected_digest = parse_sha256_file(*checksum_file);
    if (!expected_digest)
        return std::unexpected(expected_digest.error());
    // Both digests are lower-case hex, so a plain string comparison is enough.
    if (sha256_hex(*archive) != *expected_digest)
        return std::unexpected("the checksum of " + std::string(uv_archive_name) + " does not match");
    return archive;
}

}
