#pragma once

// What the host's pieces share while the program runs. Internal to the host.

#include "host/gobject_ptr.hpp"
#include "host/host.hpp"

#include <gtk/gtk.h>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <webkit/webkit.h>

namespace morvane {

struct DroppedFile {
    std::string path;
    std::string content_type;
};

struct HostRuntime {
    AppContext context;
    std::shared_ptr<AppState> state;
    ApiSchemeHandler api_handler;
    bool automation { false };
    bool trace_startup { false };
    gint64 started_us { 0 };
    std::optional<InstanceLock> instance_lock; // held while the program runs

    GObjectPtr<WebKitWebContext> web_context;
    GObjectPtr<WebKitNetworkSession> network_session;
    GPtr<GMainLoop, g_main_loop_unref> loop;
    // Owned by GTK's list of toplevels once shown; cleared when destroyed.
    GtkWindow* main_window { nullptr };
    WebKitWebView* main_view { nullptr };
    // The window's close question while the page has not answered it, and its time limit.
    GObjectPtr<GCancellable> close_question;
    guint close_deadline { 0 };
    // Files the user dropped on the window, readable once by the page under their token.
    std::map<std::string, DroppedFile> drops;
    std::string page_script;

    bool is_main_view(WebKitWebView* view) const { return view && view == main_view; }
};

// Each piece lives in a file of its own.
void register_app_scheme(HostRuntime& runtime);
void register_api_scheme(HostRuntime& runtime);
WebKitWebView* create_page_view(HostRuntime& runtime);
void open_main_window(HostRuntime& runtime, WebKitWebView* view);
void attach_host_operations(HostRuntime& runtime, WebKitUserContentManager* manager);
void attach_drop_target(HostRuntime& runtime, WebKitWebView* view);
void start_automation(HostRuntime& runtime);
std::string document_start_script(AppContext const& context, std::vector<std::string> const& hardware_encoders);
std::vector<std::string> list_hardware_h264_encoders();
GObjectPtr<GInputStream> file_input_stream(FileBody body);

// Where the page reads the file behind a drop token.
inline constexpr std::string_view drop_path_prefix = "/.morvane-host/drop/";
// The window event through which the document-start script receives a drop.
inline constexpr std::string_view drop_event_name = "morvane-host-drop";
// Sent to a page that holds unsaved changes when the window is asked to close.
inline constexpr std::string_view close_request_event_name = "morvane-close-request";

using DialogDone = std::move_only_function<void(std::expected<std::optional<std::string>, std::string>)>;
void choose_folder(GtkWindow* parent, ChooseFolder const& request, DialogDone done);
void choose_save_path(GtkWindow* parent, ChooseSavePath const& request, DialogDone done);

}
