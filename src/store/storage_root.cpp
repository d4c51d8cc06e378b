/*
 * Resolves the configured channels folder, checks that it is a folder before listing its channels,
 * and sweeps stale temporaries from the root and each channel at start-up.
 */
#include "store/storage_root.hpp"

#include "files/folders.hpp"
#include "files/temporary_files.hpp"
#include "i18n/translate.hpp"
#include "text/unicode_text.hpp"

namespace morvane {

Result<std::filesystem::path> storage_root(ConfigStore const& config)
{
    std::string const base_folder(trim_unicode(config.current().base_folder));
    if (base_folder.empty())
        return std::unexpected(AppError::storage(translate("storageNotConfigured")));
    return std::filesystem::path(base_folder);
}

Result<std::vector<std::string>> check_storage_root(std::filesystem::path const& root)
{
    std::error_code error;
    // A status error is not reported on its own; it simply makes the root count as missing.
    if (!std::filesystem::is_directory(root, error))
        return std::unexpected(AppError::storage(translate_with_args("storageMissing", { { "path", root } })));
    return list_subfolders(root);
}

void remove_stale_channel_temporaries(std::filesystem::path const& root)
{
    // One clock reading serves every folder, so all of them are judged against the same instant.
    auto const now = std::filesystem::file_time_type::clock::now();
    auto const channels = list_subfolders(root);
    // When the root cannot be listed, not even the root itself is swept.
    if (!channels)
        return;
    remove_stale_temporaries(root, now);
    for (auto const& channel : *channels)
        remove_stale_temporaries(root / channel, now);
}

}
