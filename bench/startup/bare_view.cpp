// The yardstick for the program's start-up: a bare GTK 4 window with a WebKitGTK 6.0 view
// that loads a static page holding the text of the program's header, reporting when it is
// drawn the way the program does.
#include <cstdio>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

static gint64 started;

static void drawn(GObject*, GAsyncResult*, gpointer)
{
    std::fprintf(stderr, "morvane-startup header-drawn %ld\n", long((g_get_monotonic_time() - started) / 1000));
}

static void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    webkit_web_view_evaluate_javascript(view,
        "new Promise(done => { const look = () => { const header = document.querySelector('header');"
        " if (!header?.textContent.includes('Morvane')) return requestAnimationFrame(look);"
        " header.getBoundingClientRect();"
        " document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(done))); }; look(); })",
        -1, nullptr, nullptr, nullptr, drawn, nullptr);
}

int main()
{
    started = g_get_monotonic_time();
    gtk_init();
    auto* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1440, 900);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), nullptr);
    gtk_window_set_child(window, GTK_WIDGET(view));
    webkit_web_view_load_html(view,
        "<!doctype html><title>Morvane</title><header><b>Morvane</b> <nav>Home Channels Settings</nav> "
        "<a>Support</a></header>",
        "about:blank");
    gtk_window_present(window);
    auto* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
}
