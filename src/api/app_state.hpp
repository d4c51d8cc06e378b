#pragma once

// The backend's one shared state, made at start-up and reachable from every request.

#include "config/config.hpp"
#include "platform/process.hpp"
#include "transcribe/transcription_state.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace morvane {

enum class UploadKind : uint8_t {
    Render,
    MergedAudio,
    TranscribeAudio,
};

// One chunked upload in progress: its part file in the video folder stays open for the
// whole upload. Its own lock keeps its chunk writes apart from each other and from the
// finish or discard that closes the file, so uploads to different videos never wait for
// each other and no write lands in a closed (or reused) descriptor.
struct PendingUpload {
    UploadKind kind { UploadKind::Render };
    std::string channel_id;
    std::string video_id;
    std::filesystem::path part_path;
    std::mutex lock;
    UniqueFd file; // under `lock`; open for reading and writing, closed once finished or discarded
    bool write_failed { false }; // under `lock`; the file may lack bytes the page sent, so it is never stored
    std::atomic<std::chrono::steady_clock::time_point> last_activity;
};

// The lock guards the map alone; it is never held while a file is written or closed.
struct PendingUploads {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<PendingUpload>> uploads;
};

// Addresses of the outside services. Tests point them at loopback servers; the program
// always uses the defaults.
struct ServiceEndpoints {
    std::string elevenlabs_base { "https://api.elevenlabs.io" };
    std::string uv_base { "https://github.com/astral-sh/uv/releases/latest/download" };
};

struct AppState {
    std::unique_ptr<ConfigStore> config;
    std::shared_ptr<TranscriptionState> transcription;
    std::string base_url; // no trailing slash; every file URL begins with it
    std::shared_ptr<PendingUploads> uploads;
    ServiceEndpoints endpoints;
    std::filesystem::path data_dir;
    // Start-up's work that goes on beside the first requests; stopped and joined first when
    // the state goes.
    std::jthread background_sweep;
};

}
