// The page's own scheme: app://localhost answered from the embedded asset table, plus the
// files the user dropped on the window.

#include "host/host_runtime.hpp"
#include "host/rules/asset_lookup.hpp"
#include "host/rules/page_origin.hpp"

namespace morvane {

namespace {

    // Every refusal here is reported as not found, with the reason as the message.
    void refuse(WebKitURISchemeRequest* request, std::string const& reason)
    {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, reason.c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
    }

    // A dropped file is read once, by our own page, and then forgotten.
    void serve_drop(HostRuntime& runtime, WebKitURISchemeRequest* request, std::string_view token)
    {
        auto it = runtime.drops.find(std::string(token));
        auto* view = webkit_uri_scheme_request_get_web_view(request);
        // An unknown token, or a request from any view other than the main one, gets no file.
        if (it == runtime.drops.end() || !runtime.is_main_view(view)) {
            refuse(request, "no such dropped file");
            return;
        }
        // The entry is copied before the erase, which invalidates the iterator. The token is spent
        // even if the file then fails to open.
        auto file = it->second;
        runtime.drops.erase(it);
        GObjectPtr<GFile> source(g_file_new_for_path(file.path.c_str()));
        GErrorPtr error;
        GError* raw_error = nullptr;
        GObjectPtr<GFileInputStream> stream(g_file_read(source.get(), nullptr, &raw_error));
        GObjectPtr<GFileInfo> info;
        // The size is queried only when the open succeeded, so at most one call sets raw_error.
        if (stream)
            info.reset(g_file_query_info(
                source.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, nullptr, &raw_error));
        error.reset(raw_error);
        if (!stream || !info) {
            webkit_uri_scheme_request_finish_error(request, error.get());
            return;
        }
        // The response streams the file with its current size and the content type recorded when
        // it was dropped.
        webkit_uri_scheme_request_finish(
            request, G_INPUT_STREAM(stream.get()), g_file_info_get_size(info.get()), file.content_type.c_str());
    }

    void handle_app_request(WebKitURISchemeRequest* request, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        std::string_view uri = webkit_uri_scheme_request_get_uri(request);
        // Anything not on our own page's origin is refused before its path is looked at.
        if (!is_own_page(uri)) {
            refuse(request, "unknown host");
            return;
        }
        std::string_view path = webkit_uri_scheme_request_get_path(request);
        // Paths under the drop prefix carry a one-time token instead of an asset name.
        if (path.starts_with(drop_path_prefix)) {
            serve_drop(runtime, request, path.substr(drop_path_prefix.size()));
            return;
        }
        // The asset lookup gets the URI minus its first app_origin.size() characters; its error
        // text becomes the refusal's message.
        auto asset = serve_asset(runtime.context.assets, uri.substr(app_origin.size()));
        if (!asset) {
            refuse(request, asset.error());
            return;
        }
        // The asset's bytes are moved into GLib and streamed from memory, with the length taken
        // from the moved bytes.
        auto bytes = take_bytes(std::move(asset->bytes));
        GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
        GObjectPtr<WebKitURISchemeResponse> response(
            webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
        webkit_uri_scheme_response_set_content_type(response.get(), asset->content_type.c_str());
        // Without it in the headers too, the page's fetch sees no Content-Type.
        auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
        webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    }

}

void register_app_scheme(HostRuntime& runtime)
{
    webkit_web_context_register_uri_scheme(
        runtime.web_context.get(), std::string(app_scheme_name).c_str(), handle_app_request, &runtime, nullptr);
}

}
