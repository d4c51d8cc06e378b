/*
 * Decides whether one call from the page may run and turns its JSON arguments into a typed
 * HostOperation. decide_host_call checks, in order, the operation name against the granted list,
 * the calling window, the page's origin when local_origin_only is set, and that the arguments are
 * an object. Only then does parse_operation read the fields of the named operation. After parsing,
 * an OpenAddress must be admitted by the UrlScope, and a CloseWindow may only name the window that
 * called.
 */
#include "host/rules/host_grants.hpp"

#include "host/rules/page_origin.hpp"

#include <algorithm>
#include <utility>

namespace morvane {

namespace {

    using Refusal = std::unexpected<std::string>;

    // Any value that json_string yields is taken as it is, an empty one included; otherwise the
    // call is refused with a text that names the key.
    std::expected<std::string, std::string> required_text(Json const& args, std::string_view key)
    {
        if (auto const* text = json_string(args, key))
            return *text;
        return Refusal("argument " + std::string(key) + " must be a text");
    }

    // Absent, null and empty all read as no value, so a page that sends defaultPath "" gets the
    // same result as one that sends nothing. A value that is not a string is refused.
    std::expected<std::optional<std::string>, std::string> optional_text(Json const& args, std::string_view key)
    {
        auto const* member = json_member(args, key);
        if (!member || member->is_null())
            return std::optional<std::string> {};
        if (!member->is_string())
            return Refusal("argument " + std::string(key) + " must be a text");
        auto text = member->get<std::string>();
        if (text.empty())
            return std::optional<std::string> {};
        return std::optional<std::string> { std::move(text) };
    }

    // A missing or null filters member means no filters. One bad entry or extension refuses the
    // whole call rather than being skipped, so a page never gets a filter list shorter than the
    // one it sent.
    std::expected<std::vector<FileFilter>, std::string> file_filters(Json const& args)
    {
        std::vector<FileFilter> filters;
        auto const* member = json_member(args, "filters");
        if (!member || member->is_null())
            return filters;
        if (!member->is_array())
            return Refusal("argument filters must be a list");
        for (auto const& entry : *member) {
            auto const* name = json_string(entry, "name");
            auto const* extensions = json_member(entry, "extensions");
            if (!name || !extensions || !extensions->is_array())
                return Refusal("a filter needs a name and a list of extensions");
            FileFilter filter { *name, {} };
            for (auto const& extension : *extensions) {
                if (!extension.is_string())
                    return Refusal("a filter's extensions must be texts");
                filter.extensions.push_back(extension.get<std::string>());
            }
            filters.push_back(std::move(filter));
        }
        return filters;
    }

    // A name not handled here is refused even when the grant list contains it, so granting an
    // unknown name has no effect.
    std::expected<HostOperation, std::string> parse_operation(std::string_view name, Json const& args)
    {
        if (name == "chooseFolder") {
            auto title = required_text(args, "title");
            if (!title)
                return Refusal(title.error());
            auto default_path = optional_text(args, "defaultPath");
            if (!default_path)
                return Refusal(default_path.error());
            return ChooseFolder { std::move(*title), std::move(*default_path) };
        }
        if (name == "chooseSavePath") {
            auto default_path = required_text(args, "defaultPath");
            if (!default_path)
                return Refusal(default_path.error());
            auto filters = file_filters(args);
            if (!filters)
                return Refusal(filters.error());
            return ChooseSavePath { std::move(*default_path), std::move(*filters) };
        }
        if (name == "openAddress") {
            auto url = required_text(args, "url");
            if (!url)
                return Refusal(url.error());
            return OpenAddress { std::move(*url) };
        }
        if (name == "closeWindow") {
            auto label = required_text(args, "label");
            if (!label)
                return Refusal(label.error());
            return CloseWindow { std::move(*label) };
        }
        return Refusal("operation not granted: " + std::string(name));
    }

}

bool HostGrants::grants(std::string_view operation) const
{
    return std::ranges::find(operations, operation) != operations.end();
}

std::expected<HostOperation, std::string> decide_host_call(
    HostGrants const& grants, UrlScope const& scope, HostCall const& call)
{
    if (!grants.grants(call.operation))
        return Refusal("operation not granted: " + call.operation);
    // The window check and the origin check share one refusal text, so the page cannot tell which
    // of them failed.
    if (std::ranges::find(grants.windows, call.window_label) == grants.windows.end()
        || (grants.local_origin_only && !is_own_page(call.page_uri)))
        return Refusal("operation not granted to this page");
    if (!call.args.is_object())
        return Refusal("arguments must be an object");
    auto operation = parse_operation(call.operation, call.args);
    if (!operation)
        return operation;
    // Checked after parsing, so the address tested is exactly the one that would be opened.
    if (auto const* open = std::get_if<OpenAddress>(&*operation); open && !scope.admits(open->url))
        return Refusal("address not allowed: " + open->url);
    // A page may only close its own window: the label must equal the caller's window_label.
    if (auto const* close = std::get_if<CloseWindow>(&*operation); close && close->label != call.window_label)
        return Refusal("no such window: " + close->label);
    return operation;
}

}
