#include "host/host.hpp"

#include "host/host_runtime.hpp"
#include "host/rules/page_origin.hpp"

#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <string_view>

namespace morvane {

namespace {

    [[noreturn]] void fail_start(std::string const& reason)
    {
        std::cerr << "failed to start the application: " << reason << "\n";
        std::exit(101);
    }

}

HostBuilder& HostBuilder::setup(SetupHook hook)
{
    m_setup = std::move(hook);
    return *this;
}

HostBuilder& HostBuilder::api_scheme(ApiSchemeHandler handler)
{
    m_api = std::move(handler);
    return *this;
}

int HostBuilder::run(AppContext context, HostOptions options)
{
    HostRuntime runtime;
    runtime.started_us = g_get_monotonic_time();
    runtime.automation = options.automation;
    // Start-up timing for bench/startup; nothing else reads it.
    runtime.trace_startup = std::getenv("MORVANE_TRACE_STARTUP") != nullptr;

    g_set_prgname(context.identity.identifier.c_str());
    g_set_application_name(context.identity.product_name.c_str());
    if (!gtk_init_check())
        fail_start("cannot open the display");

    if (!m_setup)
        fail_start("no setup hook");
    auto state = m_setup();
    if (!state)
        fail_start("setup failed: " + state.error());
    runtime.state = std::move(*state);
    runtime.api_handler = m_api;
    runtime.context = std::move(context);
    // Reading the media registry can take a while on a first run; it overlaps the web view's set-up.
    auto hardware_encoders = std::async(std::launch::async, list_hardware_h264_encoders);

    // The installed icons sit beside the program: <prefix>/bin and <prefix>/share/icons.
    if (GPtr<char, g_free> exe(g_file_read_link("/proc/self/exe", nullptr)); exe) {
        auto icons = std::filesystem::path(exe.get()).parent_path().parent_path() / "share/icons";
        gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(gdk_display_get_default()), icons.c_str());
    }
    gtk_window_set_default_icon_name(runtime.context.icon_name.c_str());

    runtime.web_context.reset(webkit_web_context_new());
    auto* security = webkit_web_context_get_security_manager(runtime.web_context.get());
    for (std::string_view scheme : { app_scheme_name, api_scheme_name }) {
        std::string name(scheme);
        webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    }
    register_app_scheme(runtime);
    register_api_scheme(runtime);

    // Local storage must survive restarts, so the session keeps its data in a fixed folder.
    auto web_data = runtime.state->data_dir / "webview";
    runtime.network_session.reset(
        webkit_network_session_new((web_data / "data").c_str(), (web_data / "cache").c_str()));

    runtime.page_script = document_start_script(runtime.context, hardware_encoders.get());
    runtime.loop.reset(g_main_loop_new(nullptr, FALSE));
    if (runtime.automation)
        start_automation(runtime);
    else
        open_main_window(runtime, create_page_view(runtime));

    g_main_loop_run(runtime.loop.get());
    return 0;
}

}
