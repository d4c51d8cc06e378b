#pragma once

// What killed runs left in the video folders: the safe writes' temporaries and the chunked
// uploads' part files. There is one folder per video, so the sweep runs beside the start-up
// instead of inside it.

#include <filesystem>
#include <stop_token>
#include <thread>

namespace morvane {

// Removes, in every video folder of the channels folder (and its `images` and `video`
// folders), the temporaries and part files that had gone stale by `started`, the moment the
// program started: whatever this run writes is newer than that, so a live upload or a save
// in progress is never taken. Stops early when asked to.
void remove_video_leftovers(
    std::filesystem::path const& root, std::filesystem::file_time_type started, std::stop_token stop = {});

// The same on a thread of its own; the thread stops and is joined when the result goes.
std::jthread start_video_leftover_sweep(std::filesystem::path root, std::filesystem::file_time_type started);

}
