#pragma once

// Everything the window host needs to show the program that never changes while it runs.

#include "host/rules/asset_table.hpp"
#include "host/rules/host_grants.hpp"
#include "host/rules/url_scope.hpp"

#include <string>
#include <vector>

namespace morvane {

struct AppIdentity {
    std::string product_name;
    std::string version;
    std::string identifier; // names the per-user folders
};

// Sizes in logical pixels.
struct MainWindowSettings {
    std::string label;
    std::string page;
    std::string title;
    int width { 0 };
    int height { 0 };
    int min_width { 0 };
    int min_height { 0 };
    bool resizable { true };
    bool decorated { true };
    bool maximized { false };
    bool fullscreen { false };
};

struct PackageInfo {
    std::string name;
    int major { 0 };
    int minor { 0 };
    int patch { 0 };
    std::vector<std::string> authors;
    std::string description;
};

struct AppContext {
    AppIdentity identity;
    MainWindowSettings main_window;
    std::string icon_name; // the icon theme name that the .desktop entry and the PNG icons carry
    PackageInfo package;
    HostGrants grants;
    UrlScope url_scope;
    AssetTable assets;
};

AppContext build_app_context(AssetTable assets);

// The body of the context thread.
AppContext context_thread_body(AssetTable assets);

// On this host the icon is found by name in the icon theme.
std::string load_window_icon();

}
