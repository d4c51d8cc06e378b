#pragma once

// What the rows of the video route table are handed, shared by the table and its rows.

#include "api/app_state.hpp"
#include "error/app_error.hpp"
#include "http/api_request.hpp"
#include "http/message.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

// What a row's handler gets. `params` are the segments the row's ":" pieces captured, in
// order; the video identifier first wherever the path has one.
struct VideoRouteContext {
    AppState const& state;
    ApiRequest const& request;
    std::filesystem::path const& root;
    std::string const& channel_id;
    std::vector<std::string> params;
};

using VideoRouteHandler = Result<HttpResponse> (*)(VideoRouteContext const&);

}
