/*
 * Lists the media files of one folder as MediaFile records, and finds one again by decoding its id
 * back to a name and scanning the listing. Each call reads the folder anew. find_media_file lists
 * with the caller's filter, so a file the filter refuses is not found.
 */
#include "store/media_files.hpp"

#include "files/folders.hpp"
#include "store/identifiers.hpp"
#include "text/rfc3339.hpp"
#include "text/utf8_repair.hpp"

#include <system_error>

namespace morvane {

namespace {

    uint64_t unix_millis(std::chrono::system_clock::time_point time)
    {
        auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
        // Times before 1970 clamp to 0, so the unsigned result never wraps.
        return ms < 0 ? 0 : static_cast<uint64_t>(ms);
    }

}

Result<std::vector<MediaFile>> list_media_files(std::filesystem::path const& folder, MimeFilter filter)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return std::vector<MediaFile> {};
    std::vector<MediaFile> files;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        auto const& entry = *it;
        std::error_code status_error;
        // symlink_status does not follow links, so a link to a file is skipped. An entry whose
        // status cannot be read is not regular and is skipped too.
        if (entry.symlink_status(status_error).type() != std::filesystem::file_type::regular)
            continue;
        // The id is made from the repaired name, so a name with ill-formed bytes still gets a
        // decodable id, while path keeps the real entry.
        std::string name = replace_invalid_utf8(entry.path().filename().string());
        auto const mime = filter(name);
        if (!mime)
            continue;
        // The entry is a regular file, not a link, so these describe the entry itself.
        auto const times = file_times(entry.path());
        std::error_code size_error;
        uint64_t const size = entry.file_size(size_error);
        if (!times || size_error)
            continue; // gone since it was listed
        files.push_back(MediaFile {
            .id = media_id(name),
            .name = std::move(name),
            .path = entry.path(),
            .mime = std::string(*mime),
            .size = size,
            .created_at = format_timestamp(times->created),
            .modified_ms = unix_millis(times->modified),
        });
    }
    // A failed increment ends the loop and is reported here.
    if (error)
        return std::unexpected(internal_from_io(error));
    return files;
}

Result<MediaFile> find_media_file(
    std::filesystem::path const& folder, MimeFilter filter, std::string_view id, std::string_view kind)
{
    auto const name = media_name_from_id(id);
    if (!name)
        return std::unexpected(not_found_error(kind));
    auto files = TRY(list_media_files(folder, filter));
    for (auto& file : files)
        if (file.name == *name)
            return std::move(file);
    return std::unexpected(not_found_error(kind));
}

SizedMediaFile read_image_size(MediaFile file)
{
    // The qualified call picks the path overload, not this function.
    auto size = morvane::read_image_size(file.path);
    return { std::move(file), size };
}

}
