/*
 * Keeps the channel list of the storage root in step with its sub-folders, and reads and changes
 * each channel's own settings. read_entries merges the root settings.json "channels" object with
 * the folders on disk. load_channel builds a Channel and its completed settings from one folder.
 * Each change takes the lock of the file it rewrites, then reads, changes and writes that file
 * whole. A channel is addressed by folder_id of its folder name, matched against the root's
 * folders anew on each call.
 */
#include "store/channels.hpp"

#include "files/folders.hpp"
#include "files/json_file.hpp"
#include "store/identifiers.hpp"
#include "store/settings_lock.hpp"
#include "store/settings_repair.hpp"
#include "store/storage_root.hpp"
#include "text/natural_order.hpp"
#include "text/rfc3339.hpp"
#include "text/unicode_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace morvane {

namespace {

    constexpr std::string_view channels_key = "channels";

    // Truncates toward zero and clamps values outside int64_t. 2^63 is one past the largest
    // int64_t, so anything at or above it gives the maximum. -2^63 is exactly the minimum and
    // still converts, hence the strict less-than. Example: 3.9 gives 3, -2.5 gives -2 and 1e19
    // gives the maximum.
    int64_t saturating_truncate(double value)
    {
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (value >= limit)
            return std::numeric_limits<int64_t>::max();
        if (value < -limit)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(std::trunc(value));
    }

    // The stored order, or none when it is missing or not a number.
    std::optional<int64_t> stored_order(Json const* value)
    {
        if (!value)
            return std::nullopt;
        if (value->is_number_integer() && !value->is_number_unsigned())
            return value->get<int64_t>();
        if (value->is_number_unsigned()) {
            auto const unsigned_value = value->get<uint64_t>();
            if (unsigned_value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return static_cast<int64_t>(unsigned_value);
            // An unsigned value above the int64_t maximum, such as 2^64 - 1, becomes a double of
            // at least 2^63, so it saturates to the maximum.
            return saturating_truncate(static_cast<double>(unsigned_value));
        }
        if (value->is_number_float())
            return saturating_truncate(value->get<double>());
        return std::nullopt;
    }

    // Gives an empty object when there is no file, so a caller can set keys on it and write it
    // back.
    Result<Json> read_object_or_empty(std::filesystem::path const& path)
    {
        auto stored = TRY(read_json_object_file(path));
        return stored ? std::move(*stored) : Json::object();
    }

    // A folder of the root by its identifier.
    Result<std::string> find_channel_folder(
        std::filesystem::path const& root, std::string_view channel_id, std::vector<std::string>* all_folders = nullptr)
    {
        // An unknown id is NotFound "channel". The folder list is handed out when asked for, which
        // spares the caller a second listing.
        auto folders = TRY(check_storage_root(root));
        auto folder = TRY(find_folder_by_id(folders, channel_id, "channel"));
        if (all_folders)
            *all_folders = std::move(folders);
        return folder;
    }

    std::string now_timestamp()
    {
        return format_timestamp(std::chrono::system_clock::now());
    }

    // The entries, and whether the file must be rewritten to hold them as they are.
    Result<std::pair<std::vector<ChannelEntry>, bool>> read_entries(
        std::filesystem::path const& root, std::span<std::string const> folder_names)
    {
        auto const stored = TRY(read_json_object_file(settings_path(root)));
        bool rewrite = !stored;

        std::vector<ChannelEntry> entries;
        std::unordered_set<std::string> known;
        if (stored) {
            // A "channels" value that is not an object is read as empty. Every folder then counts
            // as fresh, and the rewrite replaces that value.
            if (auto const* channels = json_member(*stored, channels_key); channels && channels->is_object()) {
                entries.reserve(channels->size() + folder_names.size());
                for (auto const& [folder, value] : channels->items()) {
                    // A missing or non-numeric order becomes missing_order, and a missing or
                    // non-boolean visible becomes true. Either one marks the file for rewriting,
                    // so the defaults get stored. Entries for folders no longer on disk are kept.
                    auto const order = stored_order(json_member(value, "order"));
                    auto const* visible = json_member(value, "visible");
                    bool const visible_ok = visible && visible->is_boolean();
                    rewrite = rewrite || !order || !visible_ok;
                    entries.push_back(
                        { folder, order.value_or(missing_order), visible_ok ? visible->get<bool>() : true });
                    known.insert(folder);
                }
            }
        }

        // Fresh folders are numbered after the largest stored order; missing_order and negative
        // orders count as 0. Example: stored orders 2, 5 and one missing give 5, so fresh folders
        // "c2" and "c10" (natural order) get 6 and 7.
        int64_t next_order = 0;
        for (auto const& entry : entries)
            next_order = std::max(next_order, entry.order == missing_order ? 0 : entry.order);

        std::vector<std::string> fresh;
        for (auto const& folder : folder_names)
            if (!known.contains(folder))
                fresh.push_back(folder);
        sort_natural(fresh, [](std::string const& name) -> std::string_view { return name; });
        for (auto& folder : fresh) {
            // Saturates rather than wrapping round to the front of the list.
            if (next_order < std::numeric_limits<int64_t>::max())
                ++next_order;
            entries.push_back({ std::move(folder), next_order, true });
            rewrite = true;
        }

        return std::pair { std::move(entries), rewrite };
    }

    // A channel as its settings.json gives it, read once; `settings` is the file's content,
    // completed with the defaults when it lacks one of its four keys.
    struct LoadedChannel {
        Channel channel;
        Json settings;
        // True when repaired_settings filled in a key, so settings differs from the file and must
        // be written back.
        bool incomplete { false };
    };

    // A missing or blank name falls back to the folder name, and missing timestamps fall back to
    // the folder's own times. The order and visibility come from the root entry the caller found.
    // folder_times is read even when both timestamps are stored, so a failure there fails the
    // load.
    Result<LoadedChannel> load_channel(
        std::filesystem::path const& root, std::string const& folder, int64_t order, bool visible)
    {
        auto const path = root / folder;
        auto stored = TRY(read_json_object_file(settings_path(path)));
        auto const times = TRY(folder_times(path));

        auto const stored_name = optional_string_field(stored, "name");
        auto const stored_image = optional_string_field(stored, "image");
        auto const* days = stored ? json_member(*stored, "days") : nullptr;
        Channel channel {
            .id = folder_id(folder),
            .folder = folder,
            .path = path,
            .name = stored_name && !trim_unicode(*stored_name).empty() ? *stored_name : folder,
            .image = stored_image && !stored_image->empty() ? stored_image : std::nullopt,
            .created_at = optional_string_field(stored, "createdAt").value_or(times.created),
            .updated_at = optional_string_field(stored, "updatedAt").value_or(times.modified),
            .order = order,
            .visible = visible,
            .days = days ? *days : Json(nullptr),
        };
        // The defaults keep the stored image text even when it is empty, while channel.image turns
        // an empty text into none. Other missing keys get the values the Channel shows.
        Json const defaults = {
            { "name", channel.name },
            { "image", stored_image ? Json(*stored_image) : Json(nullptr) },
            { "createdAt", channel.created_at },
            { "updatedAt", channel.updated_at },
        };
        auto repaired = repaired_settings(stored, defaults);
        bool const incomplete = repaired.has_value();
        Json settings = incomplete ? std::move(*repaired) : stored ? std::move(*stored) : Json::object();
        return LoadedChannel { std::move(channel), std::move(settings), incomplete };
    }

    Result<std::pair<std::string, ChannelEntry>> find_channel_entry(
        std::filesystem::path const& root, std::string_view channel_id)
    {
        std::vector<std::string> folders;
        auto folder = TRY(find_channel_folder(root, channel_id, &folders));
        // list_channel_entries gives every folder an entry, either stored or appended, so the find
        // below always lands on the matched folder. This call may also rewrite the root
        // settings.json.
        auto const entries = TRY(list_channel_entries(root, folders));
        auto const entry = std::ranges::find(entries, folder, &ChannelEntry::folder);
        return std::pair { std::move(folder), *entry };
    }

}

Result<std::vector<ChannelEntry>> list_channel_entries(
    std::filesystem::path const& root, std::span<std::string const> folder_names)
{
    // The lock is held across the read and the possible write, so two callers cannot each add the
    // same fresh folders.
    auto const lock = lock_settings_file(settings_path(root));
    auto [entries, rewrite] = TRY(read_entries(root, folder_names));
    if (rewrite)
        TRY(write_channel_order(root, entries));
    return entries;
}

Result<void> write_channel_order(std::filesystem::path const& root, std::span<ChannelEntry const> entries)
{
    auto const root_settings = settings_path(root);
    auto const lock = lock_settings_file(root_settings);
    Json settings = TRY(read_object_or_empty(root_settings));

    Json channels = Json::object();
    // The object's storage is used as a sequence (emplace_back, random access), so members are
    // written in the order of entries.
    auto& members = channels.get_ref<Json::object_t&>();
    std::unordered_map<std::string_view, std::size_t> positions;
    for (auto const& entry : entries) {
        Json value = { { "order", entry.order }, { "visible", entry.visible } };
        // A folder listed twice keeps its first position but takes the last entry's order and
        // visibility.
        if (auto const it = positions.find(entry.folder); it != positions.end()) {
            (members.begin() + static_cast<std::ptrdiff_t>(it->second))->second = std::move(value);
            continue;
        }
        positions.emplace(entry.folder, members.size());
        members.emplace_back(entry.folder, std::move(value));
    }
    settings[std::string(channels_key)] = std::move(channels);
    return write_json_file(root_settings, settings);
}

Result<Channel> read_channel(std::filesystem::path const& root, std::string const& folder, int64_t order, bool visible)
{
    // This locks the channel's own settings file, not the root one.
    auto const lock = lock_settings_file(settings_path(root / folder));
    auto loaded = TRY(load_channel(root, folder, order, visible));
    if (loaded.incomplete)
        TRY(write_json_file(settings_path(loaded.channel.path), loaded.settings));
    return std::move(loaded.channel);
}

Result<Channel> get_channel(std::filesystem::path const& root, std::string_view channel_id)
{
    auto const [folder, entry] = TRY(find_channel_entry(root, channel_id));
    return read_channel(root, folder, entry.order, entry.visible);
}

// Only resolves the id; no settings file is read or rewritten.
Result<std::filesystem::path> channel_dir(std::filesystem::path const& root, std::string_view channel_id)
{
    return root / TRY(find_channel_folder(root, channel_id));
}

Result<std::vector<Channel>> list_channels_sorted(std::filesystem::path const& root)
{
    auto const folders = TRY(check_storage_root(root));
    // The same folder list goes to list_channel_entries, so at() below always finds an entry. A
    // failure reading any one channel fails the whole list.
    auto const entries = TRY(list_channel_entries(root, folders));
    std::unordered_map<std::string_view, ChannelEntry const*> by_folder;
    for (auto const& entry : entries)
        by_folder.emplace(entry.folder, &entry);

    std::vector<Channel> channels;
    channels.reserve(folders.size());
    for (auto const& folder : folders) {
        auto const* entry = by_folder.at(folder);
        channels.push_back(TRY(read_channel(root, folder, entry->order, entry->visible)));
    }
    // Channels with equal order and equal natural name keep folder listing order. Channels without
    // a stored order carry missing_order and sort last.
    std::ranges::stable_sort(channels, [](Channel const& a, Channel const& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return natural_cmp(a.name, b.name) < 0;
    });
    return channels;
}

Result<Channel> update_channel(
    std::filesystem::path const& root, std::string_view channel_id, ChannelUpdate const& update)
{
    auto const [folder, entry] = TRY(find_channel_entry(root, channel_id));
    auto const path = root / folder;
    auto const channel_settings = settings_path(path);
    auto const lock = lock_settings_file(channel_settings);
    // The completion of a file that lacks keys and the change go to disk in one write.
    auto loaded = TRY(load_channel(root, folder, entry.order, entry.visible));
    auto const& channel = loaded.channel;
    Json& settings = loaded.settings;

    // Stamped on every update, even one that sets neither name nor picture.
    settings["updatedAt"] = now_timestamp();
    if (update.name)
        settings["name"] = *update.name;
    bool const picture_changes = !std::holds_alternative<KeepPicture>(update.image);
    std::optional<std::string> stored;
    if (picture_changes) {
        auto const* image = std::get_if<ImageData>(&update.image);
        // No old name is passed, so the previous picture stays on disk until the new settings are
        // written. RemovePicture passes no image, so stored stays none and the settings record
        // null.
        stored = TRY(replace_image_file(
            path, channel_image_base_name, std::nullopt, image ? std::optional<ImageData>(*image) : std::nullopt));
        settings["image"] = stored ? Json(*stored) : Json(nullptr);
    }
    // If the new picture has the old one's name, as when a PNG replaces a PNG, the condition below
    // keeps the file just written.
    TRY(write_json_file(channel_settings, settings));
    // Only now that settings.json names the new picture; a file that cannot be removed
    // merely lingers, the change itself is stored.
    if (picture_changes && channel.image && channel.image != stored)
        (void)remove_stored_picture(path, *channel.image);
    // Read back from disk, so the result shows the completed settings and the root entry as they
    // now stand.
    return get_channel(root, channel_id);
}

Result<void> set_channel_visible(std::filesystem::path const& root, std::string_view channel_id, bool visible)
{
    std::vector<std::string> folders;
    auto const folder = TRY(find_channel_folder(root, channel_id, &folders));
    auto const lock = lock_settings_file(settings_path(root));
    // read_entries also appends any fresh folders, and this write stores them along with the
    // change.
    auto entries = TRY(read_entries(root, folders)).first;
    if (auto const entry = std::ranges::find(entries, folder, &ChannelEntry::folder); entry != entries.end())
        entry->visible = visible;
    return write_channel_order(root, entries);
}

Result<void> set_channel_order(std::filesystem::path const& root, std::span<std::string const> channel_ids)
{
    auto const folders = TRY(check_storage_root(root));
    std::vector<std::string> listed;
    std::unordered_set<std::string> seen;
    // Every id is resolved and checked for repeats before the lock is taken or anything is read,
    // so a bad list leaves the file untouched.
    for (auto const& id : channel_ids) {
        auto folder = TRY(find_folder_by_id(folders, id, "channel"));
        if (!seen.insert(folder).second)
            return std::unexpected(not_found_error("channel"));
        listed.push_back(std::move(folder));
    }

    auto const lock = lock_settings_file(settings_path(root));
    auto const entries = TRY(read_entries(root, folders)).first;
    // visibility covers every folder, stored or fresh, so at() below finds each listed one. others
    // keeps the remaining entries, including those whose folder is gone.
    std::unordered_map<std::string_view, bool> visibility;
    std::vector<ChannelEntry> others;
    for (auto const& entry : entries) {
        visibility.emplace(entry.folder, entry.visible);
        if (!seen.contains(entry.folder))
            others.push_back(entry);
    }
    std::ranges::stable_sort(others, {}, &ChannelEntry::order);

    std::vector<ChannelEntry> reordered;
    reordered.reserve(listed.size() + others.size());
    for (auto& folder : listed) {
        bool const visible = visibility.at(folder);
        reordered.push_back({ std::move(folder), 0, visible });
    }
    std::ranges::move(others, std::back_inserter(reordered));
    // Renumbering from 1 closes gaps. Example: A 1, B 2, C 3, D 4 with ids [C, A] give C 1, A 2, B
    // 3, D 4.
    for (std::size_t i = 0; i < reordered.size(); ++i)
        reordered[i].order = static_cast<int64_t>(i + 1);
    return write_channel_order(root, reordered);
}

Result<std::optional<std::filesystem::path>> channel_image_path(
    std::filesystem::path const& root, std::string_view channel_id)
{
    auto const channel = TRY(get_channel(root, channel_id));
    // A name that is not a plain file name reads as no picture rather than being joined to the
    // folder.
    if (!channel.image || !is_bare_file_name(*channel.image))
        return std::optional<std::filesystem::path> {};
    return std::optional(channel.path / *channel.image);
}

Result<Json> read_channel_settings_file(std::filesystem::path const& root, std::string_view channel_id)
{
    return read_object_or_empty(settings_path(TRY(channel_dir(root, channel_id))));
}

Result<std::optional<Json>> read_channel_settings(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view key)
{
    auto const stored = TRY(read_channel_settings_file(root, channel_id));
    auto const* value = json_member(stored, key);
    // A stored null reads the same as an absent key.
    if (!value || value->is_null())
        return std::optional<Json> {};
    return std::optional(*value);
}

Result<Json> update_channel_settings_file(std::filesystem::path const& root, std::string_view channel_id,
    std::initializer_list<std::pair<std::string_view, Json>> entries)
{
    auto const channel_settings = settings_path(TRY(channel_dir(root, channel_id)));
    // The folder is looked up before the lock; the read and the write happen under it.
    auto const lock = lock_settings_file(channel_settings);
    Json settings = TRY(read_object_or_empty(channel_settings));
    for (auto const& [key, value] : entries)
        settings[std::string(key)] = value;
    TRY(write_json_file(channel_settings, settings));
    return settings;
}

}
