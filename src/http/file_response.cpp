#include "http/file_response.hpp"

#include "http/byte_range.hpp"
#include "store/media_files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

namespace {

    class ReadOnlyFile {
    public:
        static Result<ReadOnlyFile> open(std::filesystem::path const& path)
        {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return std::unexpected(internal_from_io(std::error_code(errno, std::system_category())));
            return ReadOnlyFile(fd);
        }

        ReadOnlyFile(ReadOnlyFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
        ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
        ~ReadOnlyFile()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }

        Result<uint64_t> current_size() const
        {
            struct stat info { };
            if (::fstat(m_fd, &info) != 0)
                return std::unexpected(internal_from_io(std::error_code(errno, std::system_category())));
            return static_cast<uint64_t>(info.st_size);
        }

        // Up to `count` bytes from `offset`; fewer only where the file ends.
        Result<std::string> read_at(uint64_t offset, uint64_t count) const
        {
            std::string bytes;
            int error = 0;
            // g++ 12 hands the operation the grown capacity, not `count`: never read past `count`.
            bytes.resize_and_overwrite(count, [&](char* data, std::size_t) {
                std::size_t done = 0;
                while (done < count) {
                    ssize_t got = ::pread(m_fd, data + done, count - done, static_cast<off_t>(offset + done));
                    if (got < 0 && errno == EINTR)
                        continue;
                    if (got < 0) {
                        error = errno;
                        break;
                    }
                    if (got == 0)
                        break;
                    done += static_cast<std::size_t>(got);
                }
                return done;
            });
            if (error != 0)
                return std::unexpected(internal_from_io(std::error_code(error, std::system_category())));
            return bytes;
        }

        // Reads to the end, however the size changes meanwhile.
        Result<std::string> read_all() const
        {
            auto size = TRY(current_size());
            auto bytes = TRY(read_at(0, size));
            while (true) {
                auto more = TRY(read_at(bytes.size(), 64 * 1024));
                if (more.empty())
                    return bytes;
                bytes += more;
            }
        }

    private:
        explicit ReadOnlyFile(int fd) : m_fd(fd) { }

        int m_fd { -1 };
    };

    HttpResponse unsatisfiable(FileDescription const& file, uint64_t size)
    {
        auto response = file_response(file);
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return response;
    }

}

HttpResponse file_response(FileDescription const& file)
{
    HttpResponse response;
    response.status = 200;
    response.headers = {
        { "Content-Type", file.mime },
        { "Accept-Ranges", "bytes" },
        { "X-Content-Type-Options", "nosniff" },
        { "Cache-Control", "private, max-age=31536000, immutable" },
    };
    return response;
}

Result<HttpResponse> serve_file_range(ApiRequest const& request, FileDescription const& file)
{
    auto choice = choose_byte_range(request.request.header("Range"), file.size);
    if (std::holds_alternative<Unsatisfiable>(choice))
        return unsatisfiable(file, file.size);

    auto opened = TRY(ReadOnlyFile::open(file.path));
    auto const* range = std::get_if<ByteRange>(&choice);
    if (!range) {
        auto response = file_response(file);
        response.body = TRY(opened.read_all());
        response.headers.emplace_back("Content-Length", std::to_string(response.body.size()));
        return response;
    }

    uint64_t wanted = range->end - range->start + 1;
    uint64_t on_disk = TRY(opened.current_size());
    uint64_t readable = on_disk > range->start ? std::min(wanted, on_disk - range->start) : 0;
    auto body = TRY(opened.read_at(range->start, readable));

    // A file that shrank since it was described is answered with what it still carries,
    // and the headers say no more than that.
    uint64_t end = range->end;
    uint64_t total = file.size;
    if (body.size() < wanted) {
        total = TRY(opened.current_size());
        if (body.empty())
            return unsatisfiable(file, total);
        total = std::max<uint64_t>(total, range->start + body.size());
        end = range->start + body.size() - 1;
    }

    auto response = file_response(file);
    response.status = 206;
    response.headers.emplace_back("Content-Range",
        "bytes " + std::to_string(range->start) + "-" + std::to_string(end) + "/" + std::to_string(total));
    response.headers.emplace_back("Content-Length", std::to_string(body.size()));
    response.body = std::move(body);
    return response;
}

Result<HttpResponse> serve_file(ApiRequest const& request, MediaFile const& file)
{
    return serve_file_range(request, FileDescription { file.path, file.mime, file.size });
}

}
