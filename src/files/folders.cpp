/*
 * Lists sub-folders and reads file times. list_subfolders turns every I/O failure into an app
 * error through internal_from_io. file_times keeps the raw error code so callers can test it.
 * folder_times wraps file_times and formats both times as text.
 */
#include "files/folders.hpp"

#include "text/rfc3339.hpp"
#include "text/utf8_repair.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace morvane {

Result<std::vector<std::string>> list_subfolders(std::filesystem::path const& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return std::unexpected(internal_from_io(error));
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        std::error_code entry_error;
        // symlink_status does not follow links, so a link to a folder reports as a link and is
        // skipped.
        auto const status = it->symlink_status(entry_error);
        // An entry removed since the listing began is simply not there any more.
        if (entry_error && entry_error != std::errc::no_such_file_or_directory)
            return std::unexpected(internal_from_io(entry_error));
        if (!entry_error && status.type() == fs::file_type::directory) {
            auto name = it->path().filename().string();
            repair_utf8(name);
            names.push_back(std::move(name));
        }
    }
    // A failure while stepping to the next entry is reported here rather than returned as a
    // shorter listing.
    if (error)
        return std::unexpected(internal_from_io(error));
    return names;
}

std::expected<FileTimes, std::error_code> file_times(std::filesystem::path const& path)
{
    struct statx info { };
    // Without AT_SYMLINK_NOFOLLOW, statx follows links. errno is read straight after the failed
    // call.
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::unexpected(std::error_code(errno, std::system_category()));
    auto to_time_point = [](statx_timestamp const& stamp) {
        using namespace std::chrono;
        // Seconds and nanoseconds are summed before the cast, so tv_sec 1 with tv_nsec 500000000
        // gives 1.5 s.
        return system_clock::time_point(
            duration_cast<system_clock::duration>(seconds(stamp.tv_sec) + nanoseconds(stamp.tv_nsec)));
    };
    FileTimes times;
    times.modified = to_time_point(info.stx_mtime);
    // stx_mask tells whether the file system actually filled in the birth time.
    times.created = (info.stx_mask & STATX_BTIME) ? to_time_point(info.stx_btime) : times.modified;
    return times;
}

Result<FolderTimes> folder_times(std::filesystem::path const& path)
{
    auto times = file_times(path);
    if (!times)
        return std::unexpected(internal_from_io(times.error()));
    return FolderTimes { format_timestamp(times->created), format_timestamp(times->modified) };
}

}
