// The one main window and the web view that shows the embedded interface in it.

#include "host/host_runtime.hpp"
#include "host/rules/page_origin.hpp"

#include "json/json.hpp"
#include <iostream>
#include <memory>

namespace morvane {

namespace {

    // The view stays on our own pages: every other navigation and every new window is refused.
    gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return FALSE;
        auto* action
            = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri || !is_own_page(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer)
    {
        return nullptr;
    }

    // Clipboard access for our own page only; nothing else is granted.
    gboolean decide_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer)
    {
        char const* uri = webkit_web_view_get_uri(view);
        if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && uri && is_own_page(uri))
            webkit_permission_request_allow(request);
        else
            webkit_permission_request_deny(request);
        return TRUE;
    }

    void close_view(WebKitWebView* view, gpointer)
    {
        if (auto* root = gtk_widget_get_root(GTK_WIDGET(view)); GTK_IS_WINDOW(root))
            gtk_window_destroy(GTK_WINDOW(root));
    }

    // How long a busy page (one that renders a video) may take to answer a close question. A
    // page that has not answered by then is taken as hung, and the window closes.
    constexpr guint close_answer_limit_ms = 5000;

    // One close question on its way to the page; the answer's callback owns it.
    struct CloseQuestion {
        HostRuntime& runtime;
        GObjectPtr<GCancellable> cancellable;
    };

    void forget_close_question(HostRuntime& runtime)
    {
        if (runtime.close_deadline)
            g_source_remove(runtime.close_deadline);
        runtime.close_deadline = 0;
        if (runtime.close_question)
            g_cancellable_cancel(runtime.close_question.get());
        runtime.close_question.reset();
    }

    gboolean close_unanswered(gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        runtime.close_deadline = 0;
        forget_close_question(runtime);
        if (runtime.main_window)
            gtk_window_destroy(runtime.main_window);
        return G_SOURCE_REMOVE;
    }

    void close_when_page_agrees(GObject* view, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<CloseQuestion> question(static_cast<CloseQuestion*>(data));
        GError* error = nullptr;
        GObjectPtr<JSCValue> keeps(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
        g_clear_error(&error);
        // Past the limit the window has gone already, or is going.
        if (g_cancellable_is_cancelled(question->cancellable.get()))
            return;
        auto& runtime = question->runtime;
        forget_close_question(runtime);
        bool page_keeps_window = keeps && jsc_value_is_boolean(keeps.get()) && jsc_value_to_boolean(keeps.get());
        if (!page_keeps_window && runtime.main_window)
            gtk_window_destroy(runtime.main_window);
    }

    // A close from the window manager asks the page first, as leaving it would: a page that
    // cancels the before-unload event holds unsaved changes or a render, gets the close request
    // and closes the window itself if the user lets it go. The web view's own close attempt asks
    // only a page the user has already touched, and under automation it accepts its question
    // unasked, so the host asks through the page, which then asks in its own words in every case.
    // A page that does not answer within the limit cannot ask, so it does not hold the window.
    gboolean close_through_page(GtkWindow* window, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        if (!runtime.main_view) {
            gtk_window_destroy(window);
            return TRUE;
        }
        // The page has the question already; a second close waits for its answer.
        if (runtime.close_question)
            return TRUE;
        auto script = "(() => { const leaving = new Event('beforeunload', { cancelable: true });"
                      " window.dispatchEvent(leaving); if (!leaving.defaultPrevented) return false;"
                      " window.dispatchEvent(new Event("
            + to_compact_json(Json(std::string(close_request_event_name))) + ")); return true; })()";
        runtime.close_question.reset(g_cancellable_new());
        auto* question = new CloseQuestion { runtime, retain(runtime.close_question.get()) };
        runtime.close_deadline = g_timeout_add(close_answer_limit_ms, close_unanswered, &runtime);
        webkit_web_view_evaluate_javascript(runtime.main_view, script.c_str(), -1, nullptr, nullptr,
            question->cancellable.get(), close_when_page_agrees, question);
        return TRUE;
    }

    void report_web_process_end(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer)
    {
        std::cerr << "web process ended: " << (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated") << "\n";
    }

    void main_window_destroyed(GtkWidget*, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        forget_close_question(runtime);
        runtime.main_window = nullptr;
        runtime.main_view = nullptr;
        g_main_loop_quit(runtime.loop.get());
    }

    // Start-up timing for bench/startup: the shell's header has been drawn once its text is in
    // the page, its typefaces have loaded and two frames have run. Laying the header out
    // starts the loads of its typefaces, so that fonts.ready waits for them.
    void trace_header_drawn(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        if (event != WEBKIT_LOAD_FINISHED)
            return;
        g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(trace_header_drawn), data);
        auto load_ms = (g_get_monotonic_time() - runtime.started_us) / 1000;
        std::cerr << "morvane-startup load-finished " << load_ms << "\n";
        webkit_web_view_evaluate_javascript(
            view,
            "new Promise(done => { const look = () => { const header = document.querySelector('header');"
            " if (!header?.textContent.includes('Morvane')) return requestAnimationFrame(look);"
            " header.getBoundingClientRect();"
            " document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(done))); }; look(); })",
            -1, nullptr, nullptr, nullptr,
            [](GObject*, GAsyncResult*, gpointer started) {
                auto ms = (g_get_monotonic_time() - *static_cast<gint64*>(started)) / 1000;
                std::cerr << "morvane-startup header-drawn " << ms << "\n";
            },
            &runtime.started_us);
    }

}

WebKitWebView* create_page_view(HostRuntime& runtime)
{
    GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_javascript(settings.get(), TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    attach_host_operations(runtime, content.get());

    auto* network_session = runtime.automation
        ? webkit_web_context_get_network_session_for_automation(runtime.web_context.get())
        : runtime.network_session.get();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", runtime.web_context.get(),
        "network-session", network_session, "settings", settings.get(), "user-content-manager", content.get(),
        "is-controlled-by-automation", runtime.automation ? TRUE : FALSE, nullptr));

    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(decide_permission), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(close_view), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(report_web_process_end), nullptr);
    if (runtime.trace_startup)
        g_signal_connect(view, "load-changed", G_CALLBACK(trace_header_drawn), &runtime);
    attach_drop_target(runtime, view);
    return view;
}

void open_main_window(HostRuntime& runtime, WebKitWebView* view)
{
    auto const& settings = runtime.context.main_window;
    auto* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_default_size(window, settings.width, settings.height);
    gtk_window_set_resizable(window, settings.resizable);
    gtk_window_set_decorated(window, settings.decorated);
    // The minimum is the page's inner size, so it goes on the view rather than the frame.
    gtk_widget_set_size_request(GTK_WIDGET(view), settings.min_width, settings.min_height);
    gtk_window_set_child(window, GTK_WIDGET(view));
    if (settings.maximized)
        gtk_window_maximize(window);
    if (settings.fullscreen)
        gtk_window_fullscreen(window);

    runtime.main_window = window;
    runtime.main_view = view;
    g_signal_connect(window, "destroy", G_CALLBACK(main_window_destroyed), &runtime);
    g_signal_connect(window, "close-request", G_CALLBACK(close_through_page), &runtime);

    // Under automation the driver navigates the view itself.
    if (!runtime.automation) {
        std::string page = std::string(app_origin) + "/";
        if (settings.page != "index.html")
            page += settings.page;
        webkit_web_view_load_uri(view, page.c_str());
    }
    gtk_window_present(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
}

}
