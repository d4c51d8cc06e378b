/*
 * Tests the sweep that deletes files left by interrupted writes in video folders below a channels
 * root. The fixture builds a video folder two levels down in a scratch directory, writes each
 * listed file and backdates its modification time relative to a start time. remove_video_leftovers
 * gets the root, that start time and optionally a stop token. start_video_leftover_sweep runs the
 * sweep on a thread the caller joins.
 */
#include "main/leftover_sweep.hpp"
#include "support/scratch_dir.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One test file: its path inside the video folder, how long before the start it was last written
// (a negative age means after the start), and whether the sweep must remove it.
struct Leftover {
    fs::path where; // below the video folder
    fs::file_time_type::duration age; // before the start
    bool removed;
};

class VideoLeftovers : public ::testing::Test {
protected:
    ScratchDir dir;
    fs::path root = dir / "channels";
    fs::path video = root / "Channel" / "1. Video";
    // Two hours back, so files placed a minute after the start still get times in the past.
    fs::file_time_type started = fs::file_time_type::clock::now() - 2h;

    void place(std::vector<Leftover> const& files)
    {
        for (auto const& file : files) {
            fs::create_directories((video / file.where).parent_path());
            morvane::testing::write_bytes(video / file.where, "left");
            // The modification time, set to start minus age, is what decides whether the file was
            // stale at the start.
            fs::last_write_time(video / file.where, started - file.age);
        }
    }
    // With sweep_finished false every file must still exist, so a stopped sweep is checked to have
    // removed nothing.
    void expect(std::vector<Leftover> const& files, bool sweep_finished = true)
    {
        for (auto const& file : files)
            EXPECT_EQ(fs::exists(video / file.where), !(file.removed && sweep_finished)) << file.where;
    }
};

std::string const id(32, 'e');

// From these cases: a dotted ".tmp" temporary with a 16-character suffix goes at 16 minutes old
// but stays at 14, in subfolders too. A ".part" file with a 32-character id goes at 31 minutes but
// stays at 29. A 31-character id and plain names stay even at an hour.
std::vector<Leftover> const leftovers {
    { ".settings.json.0123456789abcdef.tmp", 16min, true },
    { ".editor.json.0123456789abcdef.tmp", 14min, false },
    { "images/.01-00.png.0123456789abcdef.tmp", 16min, true },
    { "video/.01-00.mp4.0123456789abcdef.tmp", 16min, true },
    { ".render-" + id + ".part", 31min, true },
    { ".render-" + std::string(32, 'f') + ".part", 29min, false },
    { ".merged-audio-" + id + ".part", 31min, true },
    { ".transcribe-audio-" + id + ".part", 31min, true },
    { ".render-" + std::string(31, 'e') + ".part", 1h, false },
    { "notes.tmp", 1h, false },
    { "Video.mp4", 1h, false },
    { "images/01-00.png", 1h, false },
};

TEST_F(VideoLeftovers, WhatWasStaleAtTheStartGoesAndNothingElse)
{
    place(leftovers);
    remove_video_leftovers(root, started);
    expect(leftovers);
}

// The sweep may reach a folder long after the start: what this run wrote since is never
// stale, however long ago that was.
TEST_F(VideoLeftovers, FilesWrittenSinceTheStartStayHoweverOld)
{
    // Ages of -1min set times one minute after the start, so even names that match a leftover
    // pattern are kept.
    std::vector<Leftover> const written_by_this_run {
        { ".transcribe-audio-" + id + ".part", -1min, false },
        { ".settings.json.0123456789abcdef.tmp", -1min, false },
    };
    place(written_by_this_run);
    remove_video_leftovers(root, started);
    expect(written_by_this_run);
}

TEST_F(VideoLeftovers, TheSweepStopsWhenAskedAndItsThreadIsJoined)
{
    place(leftovers);
    std::stop_source stop;
    // The stop is requested before the call, so the sweep must remove nothing.
    stop.request_stop();
    remove_video_leftovers(root, started, stop.get_token());
    expect(leftovers, false);

    // The threaded sweep then removes what the stopped call left. A missing root must not prevent
    // the thread from finishing.
    start_video_leftover_sweep(root, started).join();
    expect(leftovers);
    start_video_leftover_sweep(dir / "no such folder", started).join();
}

}
