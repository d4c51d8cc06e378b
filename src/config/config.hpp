#pragma once

// The program's settings: config.json on disk, a copy in memory behind a reader-writer lock.

#include "error/app_error.hpp"
#include "platform/secret_box.hpp"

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
    std::string base_folder; // baseFolder
    std::string whisper_model; // whisperModel
    std::string whisper_language; // whisperLanguage
    std::string language; // language
    std::vector<ElevenLabsKey> eleven_labs_keys; // elevenLabsKeys
    std::string eula_accepted; // eulaAccepted

    bool operator==(Config const&) const = default;
};

class ConfigStore {
public:
    // `secret_key_path` is the per-user key file that protects the stored API keys at rest.
    // `keep_aside` marks a damaged file on disk that the first save moves away first.
    ConfigStore(std::filesystem::path config_path, std::filesystem::path secret_key_path, Config initial,
        bool keep_aside = false);

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path const& secret_key_path() const { return m_secrets.key_path(); }

    Config current() const;
    // Writes the file first (keys protected), then replaces the in-memory copy. Saves take
    // turns, so the file and the copy always end as the same settings.
    Result<void> save(Config config);

    // Held by the settings handlers around their whole copy-change-save.
    std::mutex& edit_lock() const { return m_edit_lock; }

private:
    std::filesystem::path m_path;
    SecretBox m_secrets;
    mutable std::shared_mutex m_lock;
    mutable std::mutex m_edit_lock;
    std::mutex m_save_lock;
    bool m_keep_aside;
    Config m_config;
};

// Where a damaged config.json is kept before the first save replaces it.
std::filesystem::path damaged_config_path(std::filesystem::path const& config_path);

// Creates the folder and its missing parents with mode 0700; an existing folder is left as
// it is.
Result<void> create_private_folder(std::filesystem::path const& folder);

// Never fails: a missing or unacceptable file gives the defaults (a damaged one is kept
// aside before the first save overwrites it).
std::unique_ptr<ConfigStore> load_config(std::filesystem::path config_path, std::filesystem::path secret_key_path);

inline Config current_config(ConfigStore const& store)
{
    return store.current();
}
inline Result<void> save_config(ConfigStore& store, Config config)
{
    return store.save(std::move(config));
}

}
