#include "host/host.hpp"

#include "host/host_runtime.hpp"
#include "host/rules/page_origin.hpp"

#include <cstdlib>
#include <filesystem>
#include <future>
#include <gdk/x11/gdkx.h>
#include <glib-unix.h>
#include <iostream>
#include <optional>
#include <string_view>

namespace morvane {

namespace {

    [[noreturn]] void fail_start(std::string const& reason)
    {
        std::cerr << "failed to start the application: " << reason << "\n";
        std::exit(101);
    }

    // The lock for this run, or none when another program holds it and was asked for its window.
    std::optional<InstanceLock> claim_or_hand_over(InstanceHook const& claim_instance)
    {
        auto claim = claim_instance();
        if (!claim)
            fail_start(claim.error());
        if (auto* lock = std::get_if<InstanceLock>(&*claim))
            return std::move(*lock);
        char const* token = std::getenv("XDG_ACTIVATION_TOKEN");
        if (!token)
            token = std::getenv("DESKTOP_STARTUP_ID");
        // Unheard only while the running program is still starting, and then its window comes anyway.
        if (auto const error = wake_instance(std::get<RunningInstance>(*claim), token ? token : ""))
            std::cerr << "Morvane is already running on this data; it could not be asked to show its window: "
                      << error.message() << "\n";
        else
            std::cerr << "Morvane is already running on this data; its window is brought to the front.\n";
        return std::nullopt;
    }

    // The second start's token from the desktop lets the window manager hand the focus over.
    // Without one GTK presents with the time of the last input this program saw, which the X
    // server ignores for a window that has lost the focus since; the server's own time then
    // stands for the moment of the request.
    void bring_to_front(GtkWindow* window, std::string const& activation_token)
    {
        if (!activation_token.empty()) {
            gtk_window_set_startup_id(window, activation_token.c_str());
            gtk_window_present(window);
            return;
        }
        auto* surface = gtk_native_get_surface(GTK_NATIVE(window));
        if (surface && GDK_IS_X11_SURFACE(surface))
            gtk_window_present_with_time(window, gdk_x11_get_server_time(surface));
        else
            gtk_window_present(window);
    }

    gboolean answer_wake_up(gint, GIOCondition, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        auto const request = runtime.instance_lock->take_wake_up();
        if (request && runtime.main_window)
            bring_to_front(runtime.main_window, *request);
        return G_SOURCE_CONTINUE;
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

HostBuilder& HostBuilder::single_instance(InstanceHook hook)
{
    m_instance = std::move(hook);
    return *this;
}

int HostBuilder::run(AppContext context, HostOptions options)
{
    HostRuntime runtime;
    runtime.started_us = g_get_monotonic_time();
    runtime.automation = options.automation;

    // Before the display is opened and anything is written: a second start hands over.
    if (m_instance) {
        runtime.instance_lock = claim_or_hand_over(m_instance);
        if (!runtime.instance_lock)
            return 0;
    }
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

    guint const wake_watch = runtime.instance_lock
        ? g_unix_fd_add(runtime.instance_lock->wake_fd(), G_IO_IN, answer_wake_up, &runtime)
        : 0;
    g_main_loop_run(runtime.loop.get());
    if (wake_watch)
        g_source_remove(wake_watch);
    return 0;
}

}
