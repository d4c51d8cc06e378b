#include "platform/user_dirs.hpp"

#include <gtest/gtest.h>
#include <map>

using namespace morvane;

namespace {

// Serves a fixed map as the environment. Names missing from the map give nullopt, the same as
// unset variables.
EnvironmentLookup fake_environment(std::map<std::string, std::string> values)
{
    return [values = std::move(values)](char const* name) -> std::optional<std::string> {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    };
}

}

// Checks where the per-user data and config folders are placed.
TEST(UserDirs, XdgFoldersWinWhenSetAndAbsolute)
{
    auto env
        = fake_environment({ { "HOME", "/home/u" }, { "XDG_DATA_HOME", "/data" }, { "XDG_CONFIG_HOME", "/conf" } });
    // The application folder name is appended below the XDG folder.
    EXPECT_EQ(user_data_dir(env), "/data/com.morvane.studio");
    EXPECT_EQ(user_config_dir(env), "/conf/com.morvane.studio");
}

TEST(UserDirs, EmptyOrRelativeXdgValuesFallBackBelowHome)
{
    // An empty or relative XDG value is ignored, and the usual folder below HOME is used instead.
    for (auto value : { "", "relative/dir" }) {
        auto env
            = fake_environment({ { "HOME", "/home/u" }, { "XDG_DATA_HOME", value }, { "XDG_CONFIG_HOME", value } });
        EXPECT_EQ(user_data_dir(env), "/home/u/.local/share/com.morvane.studio") << value;
        EXPECT_EQ(user_config_dir(env), "/home/u/.config/com.morvane.studio") << value;
    }
    // An unset XDG variable falls back the same way as an empty one.
    auto home_only = fake_environment({ { "HOME", "/home/u" } });
    EXPECT_EQ(user_data_dir(home_only), "/home/u/.local/share/com.morvane.studio");
}
