/*
 * Derives identifiers from names on disk: a short SHA-256-based id for folders and a reversible
 * base64url id for media files. It also provides the folder lookup by id and the shared NotFound
 * error.
 */
#include "store/identifiers.hpp"

#include "i18n/translate.hpp"
#include "platform/base64.hpp"
#include "text/utf8_repair.hpp"

#include <array>
#include <openssl/sha.h>

namespace morvane {

namespace {

    constexpr std::size_t folder_id_length = 8;

}

std::string folder_id(std::string_view folder_name)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256(reinterpret_cast<unsigned char const*>(folder_name.data()), folder_name.size(), digest.data());
    // Six bytes encode to exactly the eight characters kept.
    return base64url_encode_unpadded(std::string_view(reinterpret_cast<char const*>(digest.data()), 6))
        .substr(0, folder_id_length);
}

std::string media_id(std::string_view file_name)
{
    return base64url_encode_unpadded(file_name);
}

std::optional<std::string> media_name_from_id(std::string_view id)
{
    auto name = base64url_decode_unpadded(id);
    // Re-encoding refuses every non-canonical form, such as stray bits in the last character.
    if (!name || media_id(*name) != id || !is_valid_utf8(*name))
        return std::nullopt;
    // These checks keep a decoded name from naming the folder itself or a path outside it once it
    // is joined to the folder.
    if (name->empty() || *name == "." || *name == ".."
        || name->find_first_of(std::string_view("\0/\\", 3)) != std::string::npos)
        return std::nullopt;
    return name;
}

AppError not_found_error(std::string_view kind)
{
    return AppError::not_found(translate("notFound." + std::string(kind)));
}

Result<std::string> find_folder_by_id(
    std::span<std::string const> folder_names, std::string_view id, std::string_view kind)
{
    // Eight hash characters can coincide for two names; the scan then returns the first one
    // listed.
    for (auto const& name : folder_names)
        if (folder_id(name) == id)
            return name;
    return std::unexpected(not_found_error(kind));
}

}
