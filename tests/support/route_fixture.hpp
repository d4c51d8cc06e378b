#pragma once

// The route tests' one fixture: the backend's state over a scratch folder, with no window,
// and requests through the program's route table.

#include "api/app_state.hpp"
#include "http/message.hpp"
#include "support/scratch_dir.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

// An AppState over `dir`: the settings `config`, stored in <dir>/config/config.json once
// saved; data, the protecting key and the transcription home in <dir>/data; base URL
// api://localhost.
std::shared_ptr<AppState> make_app_state(std::filesystem::path const& dir, Config config = {});

struct FormPart {
    std::string name;
    std::string value;
    std::optional<std::string> file_name; // a file part when set
};

inline std::string const form_boundary = "video-test-boundary";

// A multipart/form-data body of the parts, delimited by `form_boundary`.
std::string multipart_body(std::vector<FormPart> const& parts);

struct RouteTest : ::testing::Test {
    explicit RouteTest(std::string_view scratch_tag);

    // The settings as the program would have loaded them.
    void use_config(Config config);

    HttpResponse send(std::string method, std::string uri, std::string body = {}, HeaderList headers = {});
    HttpResponse send_form(std::string method, std::string uri, std::vector<FormPart> const& parts);
    static Json body_of(HttpResponse const& response);
    // The error body of the translated `key`, with the field when one is given.
    static Json error(std::string const& key, std::optional<std::string> field = std::nullopt);

    ScratchDir scratch;
    std::shared_ptr<AppState> shared_state;
    AppState& state;
};

}
