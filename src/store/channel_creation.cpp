/*
 * Creates a channel's folder under the storage root, writes its image and settings file, then
 * reads the new channel back. The name is checked first, the folder is made under the settings
 * lock after a case-insensitive clash test, and the image and settings.json are written after the
 * lock is released.
 */
#include "store/channel_creation.hpp"

#include "files/file_names.hpp"
#include "files/json_file.hpp"
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "store/settings_lock.hpp"
#include "store/storage_root.hpp"
#include "text/rfc3339.hpp"
#include "text/unicode_text.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace morvane {

Result<Channel> create_channel_folder(
    std::filesystem::path const& root, std::string const& name, std::optional<ImageData> const& image)
{
    // This early check refuses a bad root without taking the lock; the folder list used for the
    // clash test is read again under the lock.
    TRY(check_storage_root(root));
    // The name must come through sanitizing unchanged, so an unusable name is refused rather than
    // altered.
    if (sanitize_file_name(name, "") != name || !fits_file_name_limit(name))
        return std::unexpected(AppError::validation(translate("invalidFolderName"), "name"));

    auto const path = root / name;
    {
        // The clash test and the creation are one step, so two requests that differ only
        // in case cannot both pass.
        auto const lock = lock_settings_file(settings_path(root));
        auto const folders = TRY(check_storage_root(root));
        std::string const lowered = lower_case_full(name);
        for (auto const& folder : folders)
            if (lower_case_full(folder) == lowered)
                return std::unexpected(AppError::validation(translate("channelExists"), "name"));
        // A failing `mkdir` becomes an internal error carrying its errno.
        if (::mkdir(path.c_str(), 0777) != 0)
            return std::unexpected(internal_from_io(std::error_code(errno, std::system_category())));
    }

    // Creation and update times start as the same value.
    std::string const now = format_timestamp(std::chrono::system_clock::now());
    auto const stored_image = TRY(replace_image_file(path, channel_image_base_name, std::nullopt, image));
    Json const settings = {
        { "name", name },
        { "image", stored_image ? Json(*stored_image) : Json(nullptr) },
        { "createdAt", now },
        { "updatedAt", now },
    };
    TRY(write_json_file(settings_path(path), settings));
    // The result is read back through `get_channel` by the folder's identifier, not built from the
    // values written here.
    return get_channel(root, folder_id(name));
}

}
