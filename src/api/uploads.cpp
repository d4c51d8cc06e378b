/*
 * Runs chunked uploads of renders and audio into a video's folder. `begin_upload` opens a hidden
 * part file and registers it in the shared registry under a random id. `put_upload_chunk` writes
 * each body at its stated offset while holding that upload's lock. `finish_upload` removes the
 * upload from the registry, closes and checks the file, syncs it to disk and returns its path for
 * storage. Every begin also discards uploads idle past the limit and deletes old part files on
 * disk. The registry lock is held only briefly, and file I/O runs under each upload's own lock.
 */
#include "api/uploads.hpp"

#include "api/video_json.hpp"
#include "files/folders.hpp"
#include "http/request_body.hpp"
#include "http/responses.hpp"
#include "i18n/translate.hpp"
#include "platform/uuid.hpp"
#include "store/video_media.hpp"
#include "store/videos.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace morvane {

namespace fs = std::filesystem;

namespace {

    using Clock = std::chrono::steady_clock;

    AppError upload_not_found(UploadKind kind)
    {
        return AppError::not_found(translate(kind == UploadKind::Render ? "notFound.render" : "notFound.mergedUpload"));
    }

    std::error_code last_error()
    {
        // Read right after the failing call, before anything else can change `errno`.
        return { errno, std::generic_category() };
    }

    void remove_quietly(fs::path const& path)
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }

    using UploadPtr = std::shared_ptr<PendingUpload>;

    // The registered upload that matches all four, or none; `Take` also unregisters it.
    enum class Lookup : uint8_t { Keep, Take };
    // A registered id that belongs to another kind, channel or video is answered as not found. One
    // video's routes cannot reach another's upload by guessing ids.
    UploadPtr find_upload(PendingUploads& registry, std::string_view channel_id, std::string_view video_id,
        std::string_view upload_id, UploadKind kind, Lookup lookup)
    {
        std::lock_guard const guard(registry.lock);
        auto const entry = registry.uploads.find(std::string(upload_id));
        if (entry == registry.uploads.end())
            return nullptr;
        auto upload = entry->second;
        if (upload->kind != kind || upload->channel_id != channel_id || upload->video_id != video_id)
            return nullptr;
        // Removed under the registry lock, so when two finish or cancel calls race, only one gets
        // the upload.
        if (lookup == Lookup::Take)
            registry.uploads.erase(entry);
        return upload;
    }

    // Waits for the write in flight, if any; a write that comes later finds the file closed.
    UniqueFd close_upload(PendingUpload& upload)
    {
        // Taking the upload's lock makes this wait for any write in progress. `put_upload_chunk`
        // checks `file.valid()` under the same lock, so it sees this close.
        std::lock_guard const guard(upload.lock);
        return std::move(upload.file);
    }

    // For an upload already out of the registry: closes its file and deletes its part file.
    void discard_upload(PendingUpload& upload)
    {
        // The descriptor is closed before the file is deleted.
        close_upload(upload).reset();
        remove_quietly(upload.part_path);
    }

    std::vector<UploadPtr> take_idle_uploads(PendingUploads& registry, Clock::time_point now)
    {
        std::vector<UploadPtr> idle;
        std::lock_guard const guard(registry.lock);
        // Idle uploads are taken out under the registry lock but closed by the caller afterwards.
        // A write in progress then delays only that caller, not every registry look-up.
        std::erase_if(registry.uploads, [&](auto const& entry) {
            if (now - entry.second->last_activity.load() <= upload_idle_limit)
                return false;
            idle.push_back(entry.second);
            return true;
        });
        return idle;
    }

    // A snapshot of the ids. An upload registered after it is not in the set, and the sweep
    // protects it only because its part file is new.
    std::unordered_set<std::string> registered_ids(PendingUploads& registry)
    {
        std::lock_guard const guard(registry.lock);
        std::unordered_set<std::string> ids;
        for (auto const& [id, upload] : registry.uploads)
            ids.insert(id);
        return ids;
    }

    bool is_lower_hex(std::string_view text)
    {
        return std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }

    struct PartFileName {
        UploadKind kind;
        std::string id;
    };

    // ".<kind>-<32 hex digits>.part", the names this module gives its part files.
    std::optional<PartFileName> parse_part_file_name(std::string_view name)
    {
        // For example, "render" gives the prefix ".render-" of 8 characters, so a matching name is
        // 8 + 32 + 5 = 45 characters long. Anything else, including uppercase hex, is not a part
        // file.
        for (auto kind : { UploadKind::Render, UploadKind::MergedAudio, UploadKind::TranscribeAudio }) {
            std::string const prefix = "." + std::string(upload_kind_name(kind)) + "-";
            if (name.size() == prefix.size() + 32 + 5 && name.starts_with(prefix) && name.ends_with(".part")) {
                auto id = name.substr(prefix.size(), 32);
                if (is_lower_hex(id))
                    return PartFileName { kind, std::string(id) };
            }
        }
        return std::nullopt;
    }

    // The part files of `folder` that have not changed for longer than the idle limit before
    // `now` and that `owned` does not claim.
    template<typename Owned>
    void remove_old_part_files(fs::path const& folder, fs::file_time_type now, Owned const& owned)
    {
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        // A folder that cannot be listed, or a listing error part way through, ends the sweep
        // quietly. An upload must not fail because of its cleanup.
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            auto const& entry = *entries;
            auto const part = parse_part_file_name(entry.path().filename().native());
            if (!part || owned(*part))
                continue;
            std::error_code status_error;
            // `symlink_status` does not follow links, so only a real part file is deleted, never a
            // link or the thing it points to.
            if (!fs::is_regular_file(entry.symlink_status(status_error)))
                continue;
            auto const written = entry.last_write_time(status_error);
            // A file whose time cannot be read is kept.
            if (!status_error && now - written > upload_idle_limit)
                remove_quietly(entry.path());
        }
    }

    Result<void> write_at(int fd, std::string_view bytes, uint64_t offset)
    {
        // `pwrite` may write fewer bytes than asked, so the rest is written from the advanced
        // offset. A signal interruption is retried.
        while (!bytes.empty()) {
            auto const written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return std::unexpected(internal_from_io(last_error()));
            // A write of zero bytes with data still left would loop forever, so it is reported as
            // an I/O error.
            if (written == 0)
                return std::unexpected(internal_from_io(std::make_error_code(std::errc::io_error)));
            bytes.remove_prefix(static_cast<std::size_t>(written));
            offset += static_cast<uint64_t>(written);
        }
        return {};
    }

    // A finish that cannot store its file leaves nothing behind in the video folder.
    template<typename T>
    Result<T> removing_part_on_error(Result<T> result, fs::path const& part_file)
    {
        // The part file is deleted only on failure. On success the store is expected to have taken
        // it.
        if (!result)
            remove_quietly(part_file);
        return result;
    }

}

std::string_view upload_kind_name(UploadKind kind)
{
    switch (kind) {
    case UploadKind::Render:
        return "render";
    case UploadKind::MergedAudio:
        return "merged-audio";
    case UploadKind::TranscribeAudio:
        return "transcribe-audio";
    }
    // Reached only for a value outside the three cases. It falls back to the render name rather
    // than returning nothing.
    return "render";
}

void remove_stale_part_files(fs::path const& folder, fs::file_time_type now)
{
    remove_old_part_files(folder, now, [](PartFileName const&) { return false; });
}

std::optional<uint64_t> parse_upload_position(std::string_view text)
{
    // `from_chars` does not accept a leading '+', so one is removed here. "+1024" gives 1024,
    // while "-1", "", "1.5" and " 7" give no position.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A run of digits too large for 64 bits makes `from_chars` report an error, so it gives no
    // position rather than a wrapped value.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

Result<HttpResponse> begin_upload(AppState const& state, fs::path const& root, std::string_view channel_id,
    std::string_view video_id, UploadKind kind)
{
    auto& registry = *state.uploads;
    auto const now = Clock::now();
    // Expired uploads are swept on each begin, so an abandoned upload's descriptor is closed and
    // its part file deleted at the latest when the next upload begins.
    for (auto const& upload : take_idle_uploads(registry, now))
        discard_upload(*upload);

    auto const id = random_uuid_simple();
    auto const folder = TRY(video_dir(root, channel_id, video_id));
    // Left by a finish that failed on an earlier run, or by a program that ended mid-upload.
    // An upload registered after this look has a fresh part file, which the sweep leaves
    // alone. A finished transcription upload's part file belongs to its job, which may run
    // for longer than the idle limit and deletes the file itself.
    remove_old_part_files(
        folder, fs::file_time_type::clock::now(), [registered = registered_ids(registry)](PartFileName const& part) {
            return part.kind == UploadKind::TranscribeAudio || registered.contains(part.id);
        });
    auto const part = folder / ("." + std::string(upload_kind_name(kind)) + "-" + id + ".part");
    // `O_TRUNC` empties any file with that name. `O_CLOEXEC` keeps the descriptor out of child
    // processes the program starts.
    UniqueFd file(::open(part.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.valid())
        return std::unexpected(internal_from_io(last_error()));
    auto upload = std::make_shared<PendingUpload>();
    upload->kind = kind;
    upload->channel_id = std::string(channel_id);
    upload->video_id = std::string(video_id);
    upload->part_path = part;
    upload->file = std::move(file);
    // The upload is complete before it is added under the lock, so a chunk request never sees a
    // half-filled upload.
    upload->last_activity = now;
    {
        std::lock_guard const guard(registry.lock);
        registry.uploads.emplace(id, std::move(upload));
    }
    return json_response(201, Json { { "id", id } });
}

Result<HttpResponse> put_upload_chunk(AppState const& state, ApiRequest const& request, std::string_view channel_id,
    std::string_view video_id, std::string_view upload_id, UploadKind kind)
{
    auto const& body = request.request.body;
    // The body size is checked before the look-up, so an oversized chunk is refused even for an
    // unknown id.
    TRY(check_body_size(body.size(), max_chunk_bytes, translate("chunkTooBig")));

    auto const upload = find_upload(*state.uploads, channel_id, video_id, upload_id, kind, Lookup::Keep);
    if (!upload)
        return std::unexpected(upload_not_found(kind));

    auto const position_text = request.query.find("position");
    auto const position
        = position_text == request.query.end() ? std::nullopt : parse_upload_position(position_text->second);
    // The file offset is signed 64-bit: a larger value is no position at all.
    if (!position || *position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::unexpected(AppError::bad_request(translate("badPosition")));
    // Written as a subtraction so position + size cannot overflow. For example, with a limit L,
    // position L − 10 and 11 bytes, 11 > 10 is refused with 413, while 10 bytes fit exactly.
    if (*position > max_upload_bytes || body.size() > max_upload_bytes - *position)
        return std::unexpected(AppError::status(413, translate("chunkTooBig")));

    std::lock_guard const guard(upload->lock);
    if (!upload->file.valid()) // finished or discarded since the look-up
        return std::unexpected(upload_not_found(kind));
    if (auto written = write_at(upload->file.get(), body, *position); !written) {
        // The flag makes the finish reject the file, even if later chunks succeed and the size
        // looks right.
        upload->write_failed = true;
        return std::unexpected(written.error());
    }
    // Activity counts only after a successful write, so failing chunks do not keep an upload from
    // expiring.
    upload->last_activity = Clock::now();
    return no_content();
}

Result<fs::path> finish_upload(AppState const& state, std::string_view channel_id, std::string_view video_id,
    std::string_view upload_id, UploadKind kind)
{
    auto const upload = find_upload(*state.uploads, channel_id, video_id, upload_id, kind, Lookup::Take);
    if (!upload)
        return std::unexpected(upload_not_found(kind));
    auto file = close_upload(*upload);
    // A chunk that could not be written (a full disk), or no chunk at all, leaves a file
    // that would pass for the whole one: a cut video, an empty MP4. No write can come after
    // the close, so the flag is settled.
    struct stat file_status { };
    if (upload->write_failed || ::fstat(file.get(), &file_status) != 0 || file_status.st_size == 0) {
        file.reset();
        remove_quietly(upload->part_path);
        return std::unexpected(AppError::bad_request(translate("uploadIncomplete")));
    }
    auto const fd = file.release();
    // Syncing before the file is stored means a crash after the answer does not leave a shorter
    // file. Each error code is read right after its own call.
    bool const synced = ::fsync(fd) == 0;
    auto const sync_error = last_error();
    bool const closed = ::close(fd) == 0;
    auto const close_error = last_error();
    if (!synced || !closed) {
        remove_quietly(upload->part_path);
        // When both calls fail, the sync error is the one reported.
        return std::unexpected(internal_from_io(!synced ? sync_error : close_error));
    }
    // From here the caller owns the part file and must store it or delete it.
    return upload->part_path;
}

HttpResponse cancel_upload(AppState const& state, std::string_view channel_id, std::string_view video_id,
    std::string_view upload_id, UploadKind kind)
{
    // An unknown or mismatched id is still answered 204, so repeating a cancel is harmless.
    if (auto const upload = find_upload(*state.uploads, channel_id, video_id, upload_id, kind, Lookup::Take))
        discard_upload(*upload);
    return no_content();
}

Result<HttpResponse> finish_render_upload(AppState const& state, fs::path const& root, std::string_view channel_id,
    std::string_view video_id, std::string_view upload_id)
{
    auto const part = TRY(finish_upload(state, channel_id, video_id, upload_id, UploadKind::Render));
    auto const render = TRY(removing_part_on_error(store_render(root, channel_id, video_id, part), part));
    return json_response(201, render_json(state, render, channel_id, video_id));
}

Result<HttpResponse> finish_merged_upload(AppState const& state, ApiRequest const& request, fs::path const& root,
    std::string_view channel_id, std::string_view video_id, std::string_view upload_id)
{
    // The body is read leniently: a missing or bad body, a missing `sources`, and non-string items
    // all just give fewer sources.
    std::vector<std::string> source_ids;
    if (auto const body = try_parse_json(request.request.body); body && body->is_object()) {
        auto const sources = body->find("sources");
        if (sources != body->end() && sources->is_array())
            for (auto const& item : *sources)
                if (item.is_string())
                    source_ids.push_back(item.get<std::string>());
    }
    std::vector<std::string> names;
    std::optional<AppError> source_error;
    for (auto const& id : source_ids) {
        auto found = find_audio_file(root, channel_id, video_id, id);
        if (!found) {
            source_error = found.error();
            break;
        }
        names.push_back(found->name);
    }
    // The upload is finished even when a source lookup failed, so it is taken out of the registry
    // and its part file deleted before the source error is answered.
    auto const part = TRY(finish_upload(state, channel_id, video_id, upload_id, UploadKind::MergedAudio));
    if (source_error) {
        remove_quietly(part);
        return std::unexpected(*source_error);
    }
    auto const merged = TRY(removing_part_on_error(store_merged_audio(root, channel_id, video_id, part, names), part));
    // The names are passed in the order the body listed their sources.
    return json_response(201, audio_json(state, merged, channel_id, video_id, names));
}

}
