/*
 * Builds the route tests' world over a scratch folder and sends requests straight to
 * `route_request`, with no socket in between. `make_app_state` and `use_config` both go through
 * `config_store`, so settings always sit in <dir>/config/config.json and the key in
 * <dir>/data/secret.key. `RouteTest` owns the scratch folder and the state, `send_form` wraps
 * parts with `multipart_body`, and `body_of` and `error` give the values that answers are compared
 * against.
 */
#include "support/route_fixture.hpp"

#include "api/router.hpp"
#include "i18n/translate.hpp"

namespace morvane::testing {

namespace {

    std::unique_ptr<ConfigStore> config_store(std::filesystem::path const& dir, Config config)
    {
        return std::make_unique<ConfigStore>(dir / "config" / "config.json", dir / "data" / "secret.key", config);
    }

}

std::shared_ptr<AppState> make_app_state(std::filesystem::path const& dir, Config config)
{
    auto state = std::make_shared<AppState>();
    state->config = config_store(dir, std::move(config));
    state->transcription = std::make_shared<TranscriptionState>(dir / "data" / "whisper");
    state->base_url = "api://localhost";
    state->uploads = std::make_shared<PendingUploads>();
    state->data_dir = dir / "data";
    return state;
}

std::string multipart_body(std::vector<FormPart> const& parts)
{
    std::string body;
    for (auto const& part : parts) {
        // Each part opens with its own boundary line; a part with a file name also gains a
        // filename and an octet-stream type.
        body += "--" + form_boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (part.file_name)
            body += "; filename=\"" + *part.file_name + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + part.value + "\r\n";
    }
    // The closing delimiter is the boundary with a trailing "--", e.g.
    // "--video-test-boundary--\r\n".
    return body + "--" + form_boundary + "--\r\n";
}

// Members start in declaration order, so `scratch` exists before `make_app_state` uses its path,
// and `state` then refers to the object `shared_state` owns.
RouteTest::RouteTest(std::string_view scratch_tag)
    : scratch(scratch_tag)
    , shared_state(make_app_state(scratch.path()))
    , state(*shared_state)
{
}

void RouteTest::use_config(Config config)
{
    // Swaps in a fresh store over the same two paths, so nothing saved earlier is carried over.
    state.config = config_store(scratch.path(), std::move(config));
}

HttpResponse RouteTest::send(std::string method, std::string uri, std::string body, HeaderList headers)
{
    return route_request(state, HttpRequest { std::move(method), std::move(uri), std::move(headers), std::move(body) });
}

HttpResponse RouteTest::send_form(std::string method, std::string uri, std::vector<FormPart> const& parts)
{
    return send(std::move(method), std::move(uri), multipart_body(parts),
        { { "Content-Type", "multipart/form-data; boundary=" + form_boundary } });
}

Json RouteTest::body_of(HttpResponse const& response)
{
    // A body that isn't JSON becomes the string "not json", so a comparison fails instead of
    // throwing.
    return parse_json(response.body).value_or(Json("not json"));
}

Json RouteTest::error(std::string const& key, std::optional<std::string> field)
{
    // Translates under the language current at call time, so it matches answers made under that
    // same language.
    Json body { { "error", translate(key) } };
    if (field)
        body["field"] = *field;
    return body;
}

}
