// Desktop drops: this web view gives the page a drop without its files, so a native drop
// target takes them and hands the page exactly those files.

#include "host/host_runtime.hpp"
#include "host/rules/page_origin.hpp"

#include "json/json.hpp"

namespace morvane {

namespace {

    std::string new_token()
    {
        GPtr<char, g_free> uuid(g_uuid_string_random());
        return uuid.get();
    }

    // Drags that start inside our own page stay with the web view's own drag and drop.
    gboolean accept_drop(GtkDropTarget*, GdkDrop* drop, gpointer)
    {
        // A drop that has a drag object started in this program is left to the web view; only
        // drops from elsewhere are taken.
        return gdk_drop_get_drag(drop) == nullptr;
    }

    gboolean files_dropped(GtkDropTarget*, GValue const* value, double x, double y, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        // The drop is refused unless the main view exists, shows our own page and the drop holds a
        // file list.
        if (!runtime.main_view || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST))
            return FALSE;
        char const* page = webkit_web_view_get_uri(runtime.main_view);
        if (!page || !is_own_page(page))
            return FALSE;

        Json files = Json::array();
        auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
        GPtr<GSList, g_slist_free> entries(gdk_file_list_get_files(list));
        for (auto* entry = entries.get(); entry; entry = entry->next) {
            auto* file = G_FILE(entry->data);
            GPtr<char, g_free> path(g_file_get_path(file));
            // Places without a local path are skipped, and below, anything that is not a regular
            // file, such as a folder, is skipped too.
            if (!path)
                continue;
            GObjectPtr<GFileInfo> info(g_file_query_info(file,
                G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
                                               "," G_FILE_ATTRIBUTE_TIME_MODIFIED,
                G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
            if (!info || g_file_info_get_file_type(info.get()) != G_FILE_TYPE_REGULAR)
                continue;
            char const* content_type = g_file_info_get_content_type(info.get());
            GPtr<char, g_free> mime(content_type ? g_content_type_get_mime_type(content_type) : nullptr);
            // The content type is turned into a MIME type, with application/octet-stream when
            // there is none.
            std::string type = mime ? mime.get() : "application/octet-stream";
            auto token = new_token();
            // Each file gets a fresh random token; the page reads the file once through the app
            // scheme, which then forgets the token.
            runtime.drops[token] = { path.get(), type };

            GPtr<char, g_free> name(g_file_get_basename(file));
            Json entry_json = Json::object();
            entry_json["url"] = std::string(app_origin) + std::string(drop_path_prefix) + token;
            entry_json["name"] = name.get();
            entry_json["type"] = type;
            // Seconds since the epoch times 1000, giving the milliseconds that a web File's
            // lastModified uses.
            entry_json["lastModified"]
                = g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED) * 1000;
            files.push_back(std::move(entry_json));
        }
        // With no usable file the drop is refused and the page hears nothing.
        if (files.empty())
            return FALSE;

        Json detail = Json::object();
        detail["x"] = x;
        detail["y"] = y;
        detail["files"] = std::move(files);
        // The event name and the detail are both JSON-encoded, so the script holds them as valid
        // literals.
        auto script = "window.dispatchEvent(new CustomEvent(" + to_compact_json(Json(std::string(drop_event_name)))
            + ", { detail: " + to_compact_json(detail) + " }));";
        // Runs without a callback, so the script's result is not awaited.
        webkit_web_view_evaluate_javascript(
            runtime.main_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return TRUE;
    }

}

void attach_drop_target(HostRuntime& runtime, WebKitWebView* view)
{
    auto* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    // The capture phase lets this target see the drop before the web view's own handlers do.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
    g_signal_connect(target, "accept", G_CALLBACK(accept_drop), nullptr);
    g_signal_connect(target, "drop", G_CALLBACK(files_dropped), &runtime);
    gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(target));
}

}
