// The backend's scheme: api://localhost requests from our own page go to the api handler
// on the pool, and their answers are finished back on the main loop.

#include "host/host_runtime.hpp"
#include "host/rules/page_origin.hpp"

namespace morvane {

namespace {

    // Each asynchronous read of a request body asks for at most 1 MiB, so bigger bodies take
    // several reads.
    constexpr gsize body_read_size = 1024 * 1024;

    // Ends the request with a permission-denied error whose message is the reason.
    void refuse(WebKitURISchemeRequest* request, char const* reason)
    {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, reason));
        webkit_uri_scheme_request_finish_error(request, error.get());
    }

    // Only our own page may reach the backend: its answers carry CORS "*" and the stored keys.
    bool from_own_page(HostRuntime const& runtime, WebKitURISchemeRequest* request)
    {
        auto* view = webkit_uri_scheme_request_get_web_view(request);
        // A request tied to a view passes only when that view is the main view and it currently
        // shows our own page.
        if (view) {
            char const* page = webkit_web_view_get_uri(view);
            return runtime.is_main_view(view) && page && is_own_page(page);
        }
        // Loads that belong to no view (a worker of our page) are known by their origin.
        auto* headers = webkit_uri_scheme_request_get_http_headers(request);
        // A request with no view passes only if its Origin header equals app_origin; missing
        // headers or a missing Origin mean refusal.
        char const* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
        return origin && std::string_view(origin) == app_origin;
    }

    // Turns an answer into a WebKit response. A file body streams from the open file, any other
    // body is handed over as bytes, and the status, its phrase and every header are copied across.
    void finish(WebKitURISchemeRequest* request, HttpResponse answer)
    {
        GObjectPtr<GInputStream> stream;
        gint64 length = 0;
        if (answer.file_body) {
            length = static_cast<gint64>(answer.file_body->size());
            stream = file_input_stream(std::move(*answer.file_body));
        } else {
            auto bytes = take_bytes(std::move(answer.body));
            length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
            stream.reset(g_memory_input_stream_new_from_bytes(bytes.get()));
        }
        GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
        webkit_uri_scheme_response_set_status(response.get(), answer.status, soup_status_get_phrase(answer.status));
        auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (auto const& [name, value] : answer.headers)
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        // The content type is set on the response as well as in its header list.
        if (auto type = answer.header("Content-Type"))
            webkit_uri_scheme_response_set_content_type(response.get(), std::string(*type).c_str());
        webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    }

    // The one answer of a request. Called on a pool thread, it moves the answer to the main
    // loop; a responder dropped without an answer still ends the request with an error.
    struct PendingAnswer {
        // Holds its own reference, so the request outlives WebKit's callback until it is finished;
        // answer() moves it out, which leaves it null.
        GObjectPtr<WebKitURISchemeRequest> request;
        bool answered { false };

        explicit PendingAnswer(WebKitURISchemeRequest* r) : request(retain(r)) { }

        void answer(HttpResponse response)
        {
            answered = true;
            post(std::move(request), std::move(response), true);
        }

        ~PendingAnswer()
        {
            // Nothing was answered, so the request is still held; it gets a refusal instead of
            // being left open.
            if (!answered && request)
                post(std::move(request), {}, false);
        }

        static void post(GObjectPtr<WebKitURISchemeRequest> request, HttpResponse response, bool ok)
        {
            struct Delivery {
                GObjectPtr<WebKitURISchemeRequest> request;
                HttpResponse response;
                bool ok;
            };
            // Always queued, so the request is finished on the main loop whichever thread answers.
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                [](gpointer data) -> gboolean {
                    // The destroy callback frees the Delivery, and with it the request's
                    // reference, after this single run.
                    auto& delivery = *static_cast<Delivery*>(data);
                    if (delivery.ok)
                        finish(delivery.request.get(), std::move(delivery.response));
                    else
                        refuse(delivery.request.get(), "the request was dropped without an answer");
                    return G_SOURCE_REMOVE;
                },
                new Delivery { std::move(request), std::move(response), ok },
                [](gpointer data) { delete static_cast<Delivery*>(data); });
        }
    };

    // State of one body read, owned through a raw pointer that each read hands to its callback.
    struct BodyRead {
        HostRuntime* runtime;
        GObjectPtr<WebKitURISchemeRequest> request;
        GObjectPtr<GInputStream> body;
        HttpRequest http;
    };

    void dispatch(HostRuntime& runtime, WebKitURISchemeRequest* request, HttpRequest http)
    {
        // Refused before the handler is called, so a responder is only built when the backend is
        // running.
        if (!runtime.api_handler || !runtime.state) {
            refuse(request, "the backend is not running");
            return;
        }
        auto pending = std::make_shared<PendingAnswer>(request);
        // Resetting after answering destroys the PendingAnswer at once if this is its only owner.
        // A responder destroyed without being called drops it too, which sends the refusal.
        SchemeResponder responder = [pending = std::move(pending)](HttpResponse response) mutable {
            pending->answer(std::move(response));
            pending.reset();
        };
        runtime.api_handler(runtime.state, std::move(http), std::move(responder));
    }

    void read_body_chunk(BodyRead* read);

    void body_chunk_read(GObject* source, GAsyncResult* result, gpointer data)
    {
        // Takes ownership back. Every path that does not chain another read frees the state, its
        // stream and its request reference here.
        std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
        GError* raw_error = nullptr;
        GBytesPtr chunk(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &raw_error));
        GErrorPtr error(raw_error);
        // A failed read ends the request with the stream's error, and the handler is never called.
        if (!chunk) {
            webkit_uri_scheme_request_finish_error(read->request.get(), error.get());
            return;
        }
        gsize size = 0;
        auto const* bytes = static_cast<char const*>(g_bytes_get_data(chunk.get(), &size));
        // A zero-length read marks the end of the stream: the whole body is now in http.body and
        // the request goes to the handler.
        if (size == 0) {
            dispatch(*read->runtime, read->request.get(), std::move(read->http));
            return;
        }
        read->http.body.append(bytes, size);
        // Ownership passes to the next read's callback.
        read_body_chunk(read.release());
    }

    void read_body_chunk(BodyRead* read)
    {
        g_input_stream_read_bytes_async(
            read->body.get(), body_read_size, G_PRIORITY_DEFAULT, nullptr, body_chunk_read, read);
    }

    void handle_api_request(WebKitURISchemeRequest* request, gpointer data)
    {
        auto& runtime = *static_cast<HostRuntime*>(data);
        auto target = api_request_target(webkit_uri_scheme_request_get_uri(request));
        // Checked before the body is read, so the body of a refused request is never consumed.
        if (!target || !from_own_page(runtime, request)) {
            refuse(request, "not allowed from this page");
            return;
        }
        HttpRequest http;
        char const* method = webkit_uri_scheme_request_get_http_method(request);
        // A request with no method is treated as GET.
        http.method = method ? method : "GET";
        http.uri = std::move(*target);
        if (auto* headers = webkit_uri_scheme_request_get_http_headers(request)) {
            soup_message_headers_foreach(
                headers,
                [](char const* name, char const* value, gpointer list) {
                    static_cast<HeaderList*>(list)->emplace_back(name, value);
                },
                &http.headers);
        }
        // With no body stream the request is dispatched at once with an empty body.
        auto* body = webkit_uri_scheme_request_get_http_body(request);
        if (!body) {
            dispatch(runtime, request, std::move(http));
            return;
        }
        // The read chain gets its own reference to the request, and the stream is kept in the
        // BodyRead and released with it.
        read_body_chunk(new BodyRead { &runtime, retain(request), GObjectPtr<GInputStream>(body), std::move(http) });
    }

}

void register_api_scheme(HostRuntime& runtime)
{
    webkit_web_context_register_uri_scheme(
        runtime.web_context.get(), std::string(api_scheme_name).c_str(), handle_api_request, &runtime, nullptr);
}

}
