/*
 * Works on the files behind stored picture names: checks that a recorded name is a plain file
 * name, deletes a recorded picture, and writes a new picture before removing the old one.
 */
#include "store/picture_file.hpp"

#include "files/file_io.hpp"
#include "files/file_types.hpp"

#include <cerrno>
#include <unistd.h>

namespace morvane {

bool is_bare_file_name(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

Result<void> remove_stored_picture(std::filesystem::path const& folder, std::string_view name)
{
    if (!is_bare_file_name(name))
        return {};
    auto const path = folder / name;
    std::error_code error;
    auto const status = std::filesystem::symlink_status(path, error);
    // A missing path counts as already removed, whatever the error code says.
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    if (error)
        return std::unexpected(internal_from_io(error));
    if (status.type() == std::filesystem::file_type::directory)
        return {}; // a hand-made folder is never a picture to delete
    // unlink removes a link itself, never its target. ENOENT means the file went away in the
    // meantime.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return std::unexpected(internal_from_io(std::error_code(errno, std::system_category())));
    return {};
}

Result<std::optional<std::string>> replace_image_file(std::filesystem::path const& folder, std::string_view base_name,
    std::optional<std::string> const& old_name, std::optional<ImageData> const& image)
{
    std::optional<std::string> stored;
    if (image) {
        stored = std::string(base_name) + std::string(extension_from_mime(image->mime));
        TRY(write_file_atomically(folder / *stored, image->bytes));
    }
    // If the write failed, TRY has already returned and the old file stays. An equal name means
    // the old file was just overwritten and must remain.
    if (old_name && old_name != stored)
        TRY(remove_stored_picture(folder, *old_name));
    return stored;
}

}
