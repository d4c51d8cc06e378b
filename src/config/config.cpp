/*
 * Keeps the settings on disk and in memory together. load_config reads and parses config.json,
 * opens the protected keys and builds a ConfigStore. save writes a copy with protected keys to the
 * file under the save lock, then swaps the in-memory copy under the writer lock, so readers of
 * current() never wait on disk I/O.
 */
#include "config/config.hpp"

#include "config/config_format.hpp"
#include "files/file_io.hpp"
#include "files/json_file.hpp"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

namespace morvane {

ConfigStore::ConfigStore(
    std::filesystem::path config_path, std::filesystem::path secret_key_path, Config initial, bool keep_aside)
    : m_path(std::move(config_path))
    , m_secrets(std::move(secret_key_path))
    , m_keep_aside(keep_aside)
    , m_config(std::move(initial))
{
}

Config ConfigStore::current() const
{
    // Readers share the lock and each gets its own copy, so a later save never changes a Config
    // already handed out.
    std::shared_lock guard(m_lock);
    return m_config;
}

Result<void> ConfigStore::save(Config config)
{
    std::lock_guard saving(m_save_lock);
    TRY(create_private_folder(m_path.parent_path()));

    // Only the written copy gets protected keys; `config` keeps the plain keys for memory.
    Config stored = config;
    for (auto& record : stored.eleven_labs_keys)
        record.key = TRY(m_secrets.protect(record.key));

    if (m_keep_aside) {
        // A missing file (ENOENT) is not a failure here, since there is then nothing to keep
        // aside.
        if (::rename(m_path.c_str(), damaged_config_path(m_path).c_str()) != 0 && errno != ENOENT)
            return std::unexpected(internal_from_io({ errno, std::system_category() }));
        // Cleared only after the rename succeeds, so a failed rename leaves the next save to try
        // again.
        m_keep_aside = false;
    }
    TRY(write_json_file(m_path, config_to_json(stored), 0600));

    std::unique_lock guard(m_lock);
    m_config = std::move(config);
    return {};
}

std::filesystem::path damaged_config_path(std::filesystem::path const& config_path)
{
    auto path = config_path;
    path += ".damaged";
    return path;
}

Result<void> create_private_folder(std::filesystem::path const& folder)
{
    if (folder.empty())
        return {};
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return {};
    // Parents are created first, so each mkdir only ever creates one level.
    TRY(create_private_folder(folder.parent_path()));
    if (::mkdir(folder.c_str(), 0700) == 0)
        return {};
    int const failure = errno;
    // EEXIST may come from another creator that got there first; it counts as success only if a
    // directory is now there, and is otherwise reported as ENOTDIR.
    if (failure == EEXIST && std::filesystem::is_directory(folder, error))
        return {};
    return std::unexpected(internal_from_io({ failure == EEXIST ? ENOTDIR : failure, std::system_category() }));
}

std::unique_ptr<ConfigStore> load_config(std::filesystem::path config_path, std::filesystem::path secret_key_path)
{
    auto bytes = read_file_bytes(config_path);
    std::optional<Config> config;
    if (bytes)
        config = parse_config_text(*bytes);
    if (!config) {
        // Whatever is there and cannot be used is moved aside, not overwritten, by the first save.
        bool const something_there = bytes || bytes.error() != std::errc::no_such_file_or_directory;
        return std::make_unique<ConfigStore>(
            std::move(config_path), std::move(secret_key_path), Config {}, something_there);
    }

    SecretBox secrets(secret_key_path);
    for (auto& record : config->eleven_labs_keys) {
        // A clear key is taken as it stands and stored protected at the next save; one that
        // cannot be opened (another account's) reads as empty.
        if (is_protected_secret(record.key))
            record.key = secrets.unprotect(record.key).value_or("");
    }
    return std::make_unique<ConfigStore>(std::move(config_path), std::move(secret_key_path), std::move(*config));
}

}
