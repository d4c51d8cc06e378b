// WebKit's automation mode, as WebKit browsers offer it to WebDriver: only when the driver
// starts the program with "--automation", and the driver's session gets the main view.

#include "host/host_runtime.hpp"

namespace morvane {

namespace {

    GtkWidget* create_automation_view(WebKitAutomationSession*, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        // One window only: a second browsing context is refused.
        if (runtime.main_view)
            return nullptr;
        auto* view = create_page_view(runtime);
        open_main_window(runtime, view);
        return GTK_WIDGET(view);
    }

    void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        GPtr<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
        webkit_application_info_set_name(info.get(), runtime.context.identity.product_name.c_str());
        auto const& package = runtime.context.package;
        webkit_application_info_set_version(info.get(), package.major, package.minor, package.patch);
        webkit_automation_session_set_application_info(session, info.get());
        g_signal_connect(session, "create-web-view", G_CALLBACK(create_automation_view), &runtime);
    }

}

void start_automation(HostRuntime& runtime)
{
    webkit_web_context_set_automation_allowed(runtime.web_context.get(), TRUE);
    g_signal_connect(runtime.web_context.get(), "automation-started", G_CALLBACK(automation_started), &runtime);
}

}
