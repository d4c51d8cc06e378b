/*
 * Takes the uv binary out of a downloaded tar.gz by running the system tar twice in the job's
 * child slot: first to list the members, then to extract the single chosen member into a staging
 * folder. pick_uv_member refuses the whole listing if any member is absolute or has a ".." part,
 * and it needs exactly one plain-named "uv" at the top level or one folder deep. The extracted
 * member must be a regular file, not a link, before it is given execute permissions and renamed to
 * home/uv. Once the staging folder exists, it is removed on every path.
 */
#include "transcribe/uv_archive.hpp"

#include "i18n/translate.hpp"
#include "transcribe/child_run.hpp"

#include <system_error>

namespace morvane {

namespace {

    bool has_unsafe_part(std::string_view name)
    {
        if (name.starts_with('/'))
            return true;
        size_t start = 0;
        // The `<=` also checks the empty part after a trailing slash. For example, "x/../y" splits
        // into "x", ".." and "y", and returns true on "..".
        while (start <= name.size()) {
            auto end = name.find('/', start);
            if (end == std::string_view::npos)
                end = name.size();
            if (name.substr(start, end - start) == "..")
                return true;
            start = end + 1;
        }
        return false;
    }

    // Plain names only, so that the listing's quoting cannot differ from the real name.
    bool is_plain_name(std::string_view name)
    {
        for (char c : name) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                || c == '_' || c == '-' || c == '/';
            if (!plain)
                return false;
        }
        return true;
    }

    std::string extract_failed()
    {
        return translate("transcribe.uvExtractFailed");
    }

    std::string extract_failed(std::string const& detail)
    {
        return extract_failed() + " " + detail;
    }

}

std::expected<std::string, std::string> pick_uv_member(std::vector<std::string> const& listing)
{
    std::vector<std::string> candidates;
    for (auto const& name : listing) {
        if (has_unsafe_part(name))
            return std::unexpected("unsafe archive member " + name);
        std::string_view view = name;
        if (view.starts_with("./"))
            view.remove_prefix(2);
        auto slash = view.find('/');
        // Example: "./dir/uv" becomes "dir/uv"; the slash is at 3 and the rest is "/uv", so it
        // counts as in_folder. "a/b/uv" leaves "/b/uv" and is not a candidate, so only one folder
        // level is allowed.
        bool at_top = slash == std::string_view::npos && view == "uv";
        bool in_folder = slash != std::string_view::npos && view.substr(slash) == "/uv";
        // The plain-name check runs on the name as listed, including any "./" prefix, since that
        // exact string is what is passed to tar.
        if ((at_top || in_folder) && is_plain_name(name))
            candidates.push_back(name);
    }
    // Both no candidate and two candidates refuse the archive.
    if (candidates.size() != 1)
        return std::unexpected(std::string("the archive holds no single uv program"));
    return candidates.front();
}

std::expected<void, std::string> extract_uv(
    std::filesystem::path const& home, std::filesystem::path const& archive, ChildProcessSlot& slot)
{
    ProcessSpec list {
        .program = "tar",
        .args = { "-tzf", archive.string() },
        .env = {},
        .stdin_mode = StreamMode::Null,
        .stdout_mode = StreamMode::Pipe,
        .stderr_mode = StreamMode::Inherit,
    };
    auto listed = run_child_in_slot(list, slot);
    if (!listed)
        return std::unexpected(extract_failed(listed.error()));
    // A non-zero exit from the listing gives only the generic message, with no detail.
    if (listed->exit_code != 0)
        return std::unexpected(extract_failed());
    auto member = pick_uv_member(listed->out_lines);
    if (!member)
        return std::unexpected(extract_failed(member.error()));

    std::error_code error;
    auto staging = home / ".uv-extract";
    // Leftovers from an earlier run are removed first; create_directory fails if the folder still
    // exists.
    std::filesystem::remove_all(staging, error);
    if (!std::filesystem::create_directory(staging, error))
        return std::unexpected(error.message());

    // "--no-wildcards" and "--" make tar treat the member name as a literal name and never as a
    // pattern or an option.
    ProcessSpec extract {
        .program = "tar",
        .args
        = { "-xzf", archive.string(), "-C", staging.string(), "--no-same-owner", "--no-wildcards", "--", *member },
        .env = {},
        .stdin_mode = StreamMode::Null,
        .stdout_mode = StreamMode::Null,
        .stderr_mode = StreamMode::Inherit,
    };
    auto extracted = run_child_in_slot(extract, slot);
    auto cleanup = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
    };
    if (!extracted) {
        cleanup();
        return std::unexpected(extract_failed(extracted.error()));
    }

    auto binary = staging / *member;
    // A link in the archive must never become our uv.
    auto status = std::filesystem::symlink_status(binary, error);
    // symlink_status does not follow links, so a link member fails the regular-file test.
    if (extracted->exit_code != 0 || error || !std::filesystem::is_regular_file(status)) {
        cleanup();
        return std::unexpected(extract_failed());
    }
    // The file becomes rwx for the owner and r-x for group and others (0755).
    std::filesystem::permissions(binary,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
            | std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
        error);
    // The rename runs only if the permission change succeeded; either error ends up in the message
    // below.
    if (!error)
        std::filesystem::rename(binary, home / "uv", error);
    cleanup();
    if (error)
        return std::unexpected(extract_failed(error.message()));
    return {};
}

}
