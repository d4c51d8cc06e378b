#pragma once

// The host operations granted to the page, and how one call from the page is decided.

#include "host/rules/url_scope.hpp"

#include "json/json.hpp"
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvane {

struct HostGrants {
    std::vector<std::string> windows;
    // Only pages served from the program's own asset table; no remote page is granted anything.
    bool local_origin_only { true };
    std::vector<std::string> operations;

    bool grants(std::string_view operation) const;
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct ChooseFolder {
    std::string title;
    std::optional<std::string> default_path;
};

struct ChooseSavePath {
    std::string default_path;
    std::vector<FileFilter> filters;
};

struct OpenAddress {
    std::string url;
};

struct CloseWindow {
    std::string label;
};

using HostOperation = std::variant<ChooseFolder, ChooseSavePath, OpenAddress, CloseWindow>;

struct HostCall {
    std::string operation;
    Json args;
    std::string window_label; // of the window whose page called
    std::string page_uri;
};

// The operation to run, or the refusal text the page's promise rejects with.
std::expected<HostOperation, std::string> decide_host_call(
    HostGrants const& grants, UrlScope const& scope, HostCall const& call);

}
