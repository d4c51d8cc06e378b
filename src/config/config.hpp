#pragma once

// The program's settings: config.json on disk, a copy in memory behind a reader-writer lock.

#include "http/app_error.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace morvane {

struct ElevenLabsKey {
    std::string id;
    std::string name;
    std::string key; // always the plain key in memory

    bool operator==(ElevenLabsKey const&) const = default;
};

struct Config {
    std::string base_folder;       // baseFolder
    std::string whisper_model;     // whisperModel
    std::string whisper_language;  // whisperLanguage
    std::string language;          // language
    std::vector<ElevenLabsKey> eleven_labs_keys; // elevenLabsKeys
    std::string eula_accepted;     // eulaAccepted

    bool operator==(Config const&) const = default;
};

class ConfigStore {
public:
    // `secret_key_path` is the per-user key file that protects the stored API keys at rest.
    ConfigStore(std::filesystem::path config_path, std::filesystem::path secret_key_path, Config initial);

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path const& secret_key_path() const { return m_secret_key_path; }

    Config current() const;
    // Writes the file first, then replaces the in-memory copy.
    Result<void> save(Config config);

    // Held by the settings handlers around their whole copy-change-save.
    std::mutex& edit_lock() const { return m_edit_lock; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_secret_key_path;
    mutable std::shared_mutex m_lock;
    mutable std::mutex m_edit_lock;
    Config m_config;
};

// Never fails: a missing or unacceptable file gives the defaults (a damaged one is kept
// aside before the first save overwrites it).
std::unique_ptr<ConfigStore> load_config(std::filesystem::path config_path, std::filesystem::path secret_key_path);

inline Config current_config(ConfigStore const& store) { return store.current(); }
inline Result<void> save_config(ConfigStore& store, Config config) { return store.save(std::move(config)); }

}
