#pragma once

// Channels: the sub-folders of the storage root. The root settings.json keeps each
// folder's place in the list and its visibility; each channel's own settings.json keeps
// its name, picture and times (and the channel settings). Channels are never renamed or
// deleted, so their identifiers stay stable. Nothing is cached: every call reads the disk.

#include "error/app_error.hpp"
#include "store/picture_file.hpp"

#include "json/json.hpp"
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The order of an entry whose stored order is missing or not a number: after every
// ordinary channel (2^53 - 1, the largest integer a double holds exactly).
inline constexpr int64_t missing_order = 9007199254740991;

inline constexpr std::string_view channel_image_base_name = "channel_image";

struct ChannelEntry {
    std::string folder; // compared byte for byte
    int64_t order { 0 };
    bool visible { true };

    bool operator==(ChannelEntry const&) const = default;
};

struct Channel {
    std::string id; // folder_id of the folder name
    std::string folder; // the folder name
    std::filesystem::path path; // root / folder
    std::string name; // the stored name when it is a non-blank text, else the folder name
    std::optional<std::string> image; // stored picture file name; none when absent or empty
    std::string created_at;
    std::string updated_at;
    int64_t order { 0 };
    bool visible { true };
    Json days; // the stored publishing period as it stands (null when absent), read with the rest
};

struct ChannelUpdate {
    std::optional<std::string> name; // already validated
    PictureChange image { KeepPicture {} };
};

// Every entry of the root settings.json, then one for each folder it does not list yet
// (natural order, after the largest stored order, visible). The file is rewritten when an
// entry was added, the file was missing or an entry lacked its order or visibility.
Result<std::vector<ChannelEntry>> list_channel_entries(
    std::filesystem::path const& root, std::span<std::string const> folder_names);

// Rewrites "channels" of the root settings.json from the list; other keys stay.
Result<void> write_channel_order(std::filesystem::path const& root, std::span<ChannelEntry const> entries);

// One channel folder; completes its settings.json when it lacks one of its four keys.
Result<Channel> read_channel(std::filesystem::path const& root, std::string const& folder, int64_t order, bool visible);

Result<Channel> get_channel(std::filesystem::path const& root, std::string_view channel_id);
Result<std::filesystem::path> channel_dir(std::filesystem::path const& root, std::string_view channel_id);

// Every channel, hidden ones too, by order and then by display name in natural order.
Result<std::vector<Channel>> list_channels_sorted(std::filesystem::path const& root);

// Sets the name and picture, stamps updatedAt, and returns the channel as stored.
Result<Channel> update_channel(
    std::filesystem::path const& root, std::string_view channel_id, ChannelUpdate const& update);

// Always rewrites the root settings.json, even when the value does not change.
Result<void> set_channel_visible(std::filesystem::path const& root, std::string_view channel_id, bool visible);

// The channels of `channel_ids` first, in that order, then the others by their stored
// order; numbered from 1 on, visibility kept, in one locked read-change-write of the root
// settings.json. An unknown or repeated id is NotFound "notFound.channel" and changes
// nothing.
Result<void> set_channel_order(std::filesystem::path const& root, std::span<std::string const> channel_ids);

// The stored picture's path when the channel has one with a plain file name; whether the
// file exists is the caller's test.
Result<std::optional<std::filesystem::path>> channel_image_path(
    std::filesystem::path const& root, std::string_view channel_id);

// The channel's settings.json in one read; a missing file gives an empty object.
Result<Json> read_channel_settings_file(std::filesystem::path const& root, std::string_view channel_id);

// One key of the channel's settings.json; a missing file or key and null give none.
Result<std::optional<Json>> read_channel_settings(
    std::filesystem::path const& root, std::string_view channel_id, std::string_view key);

// Sets the keys of the channel's settings.json in the order given (each in place, or
// appended) and writes the file once, so a reader or a crash never sees part of the change;
// updatedAt is not touched. Gives the object as written.
Result<Json> update_channel_settings_file(std::filesystem::path const& root, std::string_view channel_id,
    std::initializer_list<std::pair<std::string_view, Json>> entries);

}
