/*
 * Finds the per-user data and configuration folders. An absolute XDG variable wins; otherwise a
 * folder below the home directory is used, which comes from HOME or, when that is unset or empty,
 * from the account database entry of the real user id. Each result ends in the application id. The
 * environment is read through a passed lookup, so callers can supply their own.
 */
#include "platform/user_dirs.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace morvane {

std::optional<std::string> process_environment(char const* name)
{
    // Copies the value, so the result does not depend on later changes to the environment.
    char const* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

namespace {

    std::expected<std::filesystem::path, std::string> home_dir(EnvironmentLookup const& env)
    {
        if (auto home = env("HOME"); home && !home->empty())
            return std::filesystem::path(*home);
        // Without HOME the account database still knows the folder, as GLib falls back to it.
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf returns -1 when the system sets no limit; 16384 bytes are used then.
        std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
        passwd entry {};
        passwd* found = nullptr;
        // Also fails when the account has no entry or an empty home folder; the error then names
        // only HOME.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
            && found->pw_dir[0] != '\0')
            return std::filesystem::path(found->pw_dir);
        return std::unexpected(std::string("cannot find the home directory: HOME is not set"));
    }

    // The XDG rules ignore a value that is empty or not absolute.
    std::expected<std::filesystem::path, std::string> xdg_dir(
        EnvironmentLookup const& env, char const* variable, std::filesystem::path const& fallback_below_home)
    {
        // Example: XDG_CONFIG_HOME=relative/dir is not absolute, so the folder below home is used
        // instead.
        if (auto value = env(variable); value && !value->empty() && std::filesystem::path(*value).is_absolute())
            return std::filesystem::path(*value) / application_id;
        auto home = home_dir(env);
        if (!home)
            return std::unexpected(home.error());
        return *home / fallback_below_home / application_id;
    }

}

std::expected<std::filesystem::path, std::string> user_data_dir(EnvironmentLookup const& env)
{
    return xdg_dir(env, "XDG_DATA_HOME", ".local/share");
}

std::expected<std::filesystem::path, std::string> user_config_dir(EnvironmentLookup const& env)
{
    return xdg_dir(env, "XDG_CONFIG_HOME", ".config");
}

}
