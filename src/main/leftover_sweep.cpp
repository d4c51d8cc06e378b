/*
 * Removes stale temporaries and part files from every channel/video folder. It can run inline, or
 * on a background jthread that can be stopped.
 */
#include "main/leftover_sweep.hpp"

#include "api/uploads.hpp"
#include "files/folders.hpp"
#include "files/temporary_files.hpp"
#include "store/video_media.hpp"

namespace morvane {

void remove_video_leftovers(
    std::filesystem::path const& root, std::filesystem::file_time_type started, std::stop_token stop)
{
    // An unreadable channels root ends the sweep quietly, while an unreadable channel folder is
    // only skipped.
    auto const channels = list_subfolders(root);
    if (!channels)
        return;
    for (auto const& channel : *channels) {
        auto const videos = list_subfolders(root / channel);
        if (!videos)
            continue;
        for (auto const& video : *videos) {
            // Stop is checked once per video folder, so a requested stop waits for at most one
            // folder's removals.
            if (stop.stop_requested())
                return;
            auto const folder = root / channel / video;
            for (auto const& written : { folder, images_dir(folder), clips_dir(folder) })
                remove_stale_temporaries(written, started);
            remove_stale_part_files(folder, started);
        }
    }
}

std::jthread start_video_leftover_sweep(std::filesystem::path root, std::filesystem::file_time_type started)
{
    // The root is moved into the lambda, so the thread owns its own path. The jthread passes its
    // stop token as the first argument.
    return std::jthread([root = std::move(root), started](std::stop_token stop) {
        try {
            // Everything is caught so that no exception leaves the thread function, which would
            // call std::terminate.
            remove_video_leftovers(root, started, stop);
        } catch (...) {
            // Nothing is lost when leftovers stay: the next start sweeps again.
        }
    });
}

}
