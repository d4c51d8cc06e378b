// The operations granted to the page: a script message handler with reply, decided by the
// grants of the application context.

#include "host/host_runtime.hpp"

#include "json/json.hpp"
#include <type_traits>

namespace morvane {

namespace {

    // attach_host_operations uses this both to register the handler and as the detail of the
    // signal it connects, so the two always match.
    constexpr char const* handler_name = "morvaneHost";

    using ReplyPtr = GPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

    // Keeps the page's promise until the operation ends; every path settles it exactly once.
    struct PendingReply {
        // Referenced in message_received, since the operation may settle after that handler
        // returns.
        ReplyPtr reply;
        GObjectPtr<JSCContext> js;

        void resolve(Json const& result)
        {
            // The result crosses as JSON text parsed in the page's script context, so
            // Json(nullptr) arrives as null.
            auto text = to_compact_json(result);
            GObjectPtr<JSCValue> value(jsc_value_new_from_json(js.get(), text.c_str()));
            webkit_script_message_reply_return_value(reply.get(), value.get());
        }
        void reject(std::string const& reason)
        {
            webkit_script_message_reply_return_error_message(reply.get(), reason.c_str());
        }
    };

    // Maps a dialog's outcome onto the promise: an error rejects with its text, a chosen path
    // resolves as that string, and an empty optional resolves as null.
    void settle(PendingReply& pending, std::expected<std::optional<std::string>, std::string> const& result)
    {
        if (!result)
            pending.reject(result.error());
        else if (*result)
            pending.resolve(Json(**result));
        else
            pending.resolve(Json(nullptr));
    }

    void open_address(OpenAddress const& open, PendingReply pending)
    {
        GObjectPtr<GdkAppLaunchContext> launch(gdk_display_get_app_launch_context(gdk_display_get_default()));
        g_app_info_launch_default_for_uri_async(
            open.url.c_str(), G_APP_LAUNCH_CONTEXT(launch.get()), nullptr,
            [](GObject*, GAsyncResult* result, gpointer data) {
                // Reclaims the heap copy made below, freeing it whatever the outcome.
                std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
                GError* raw_error = nullptr;
                if (g_app_info_launch_default_for_uri_finish(result, &raw_error)) {
                    pending->resolve(Json(nullptr));
                    return;
                }
                GErrorPtr error(raw_error);
                pending->reject(error ? error->message : "the address could not be opened");
            },
            new PendingReply(std::move(pending)));
    }

    // The dialog and address branches settle later, from their callbacks. Any alternative not
    // named here falls to the last branch, which answers and then closes the window, so a new
    // operation type needs a branch of its own.
    void run_operation(HostRuntime& runtime, HostOperation const& operation, PendingReply pending)
    {
        std::visit(
            [&](auto const& request) {
                using Request = std::decay_t<decltype(request)>;
                if constexpr (std::is_same_v<Request, ChooseFolder> || std::is_same_v<Request, ChooseSavePath>) {
                    // Mutable because settle takes a non-const PendingReply.
                    auto done = [pending = std::move(pending)](auto result) mutable { settle(pending, result); };
                    if constexpr (std::is_same_v<Request, ChooseFolder>)
                        choose_folder(runtime.main_window, request, std::move(done));
                    else
                        choose_save_path(runtime.main_window, request, std::move(done));
                } else if constexpr (std::is_same_v<Request, OpenAddress>) {
                    open_address(request, std::move(pending));
                } else {
                    pending.resolve(Json(nullptr));
                    // Closed from the main loop, after the reply has gone out.
                    g_idle_add(
                        [](gpointer data) -> gboolean {
                            auto& runtime = *static_cast<HostRuntime*>(data);
                            // The window may already be gone, since its destroy handler clears
                            // this pointer.
                            if (runtime.main_window)
                                gtk_window_destroy(runtime.main_window);
                            return G_SOURCE_REMOVE;
                        },
                        &runtime);
                }
            },
            operation);
    }

    // Every path returns TRUE, telling WebKit that this handler owns the reply; each path has
    // settled it or moved it into an operation.
    gboolean message_received(
        WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        PendingReply pending { ReplyPtr(webkit_script_message_reply_ref(reply)),
            retain(jsc_value_get_context(message)) };

        HostCall call;
        auto* view = runtime.main_view;
        // Only a message from the main view's content manager carries the window label and page
        // address; any other message gets empty strings for both.
        bool from_main = view && webkit_web_view_get_user_content_manager(view) == manager;
        call.window_label = from_main ? runtime.context.main_window.label : "";
        char const* page = from_main ? webkit_web_view_get_uri(view) : nullptr;
        call.page_uri = page ? page : "";

        GPtr<char, g_free> text(jsc_value_to_json(message, 0));
        auto parsed = text ? parse_json(text.get()) : std::unexpected(std::string("not JSON"));
        // The message must be a JSON object with a string operation, e.g.
        // {"operation":"chooseFolder"}; anything else, or a message that cannot be serialised, is
        // rejected.
        if (!parsed || !parsed->is_object() || !json_string(*parsed, "operation")) {
            pending.reject("a host call needs an operation name");
            return TRUE;
        }
        call.operation = *json_string(*parsed, "operation");
        auto const* args = json_member(*parsed, "args");
        // Missing or null args become an empty object, so the example above reaches
        // decide_host_call with {}.
        call.args = args && !args->is_null() ? *args : Json::object();

        auto operation = decide_host_call(runtime.context.grants, runtime.context.url_scope, call);
        if (!operation) {
            // The error text from decide_host_call goes to the page as the rejection reason.
            pending.reject(operation.error());
            return TRUE;
        }
        run_operation(runtime, *operation, std::move(pending));
        return TRUE;
    }

}

void attach_host_operations(HostRuntime& runtime, WebKitUserContentManager* manager)
{
    // A null world name registers the handler in the default script world; the runtime passed to
    // the signal must outlive the manager.
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name, nullptr);
    auto signal = std::string("script-message-with-reply-received::") + handler_name;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(message_received), &runtime);

    // Only our own page gets the host object.
    char const* pages[] = { "app://localhost/*", nullptr };
    // Injected at document start into top frames whose address matches the list above;
    // runtime.page_script must already hold the script when this runs.
    GPtr<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(runtime.page_script.c_str(),
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, pages, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

}
