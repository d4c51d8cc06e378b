/*
 * Builds the fixed description of the program that the window host shows: identity, main window
 * settings, icon name, package details, host grants and address scope, with the given asset table
 * attached. context_thread_body only forwards to build_app_context.
 */
#include "host/rules/app_context.hpp"

#include <utility>

namespace morvane {

std::string load_window_icon()
{
    return "com.morvane.studio";
}

AppContext build_app_context(AssetTable assets)
{
    AppContext context;
    context.identity = { "Morvane", "0.1.0", "com.morvane.studio" };
    context.main_window = {
        .label = "main",
        .page = "index.html",
        .title = "Morvane",
        .width = 1440,
        .height = 900,
        .min_width = 900,
        .min_height = 600,
    };
    context.icon_name = load_window_icon();
    context.package = { "Morvane", 0, 1, 0, {}, "Prepares videos for online channels." };
    context.grants = {
        .windows = { "main" },
        .local_origin_only = true,
        .operations = { "chooseFolder", "chooseSavePath", "openAddress", "closeWindow" },
    };
    // The hosts of the header's support and community links, set when the program is built.
    context.url_scope = { { MORVANE_SUPPORT_ADDRESS_PATTERN, MORVANE_COMMUNITY_ADDRESS_PATTERN }, {} };
    // Only the span is stored, not the records, so the storage behind the assets must outlive the
    // context.
    context.assets = assets;
    return context;
}

AppContext context_thread_body(AssetTable assets)
{
    return build_app_context(assets);
}

}
