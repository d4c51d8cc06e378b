/*
 * Builds file answers from one shared set of headers. The result is a streamed whole file, a 206
 * with one range read into memory, or a 416. Ranges are judged against the described size, and the
 * bytes actually read are then checked against the size on disk.
 */
#include "http/file_response.hpp"

#include "http/byte_range.hpp"
#include "http/read_only_file.hpp"

namespace morvane {

namespace {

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

    auto const* range = std::get_if<ByteRange>(&choice);
    if (!range) {
        // The whole file's length comes from opening the file, not from its description.
        auto body = TRY(FileBody::open(file.path));
        auto response = file_response(file);
        response.headers.emplace_back("Content-Length", std::to_string(body.size()));
        response.file_body = std::move(body);
        return response;
    }

    auto opened = TRY(ReadOnlyFile::open(file.path));

    uint64_t wanted = range->end - range->start + 1;
    uint64_t on_disk = TRY(opened.current_size());
    // Reads only what the disk still holds from the start of the range: range 100-199 on a file
    // that is now 150 bytes long reads 50 bytes.
    uint64_t readable = on_disk > range->start ? std::min(wanted, on_disk - range->start) : 0;
    auto body = TRY(opened.read_at(range->start, readable));

    // A file that shrank since it was described is answered with what it still carries,
    // and the headers say no more than that.
    uint64_t end = range->end;
    uint64_t total = file.size;
    if (body.size() < wanted) {
        // The size is read again so that the total in Content-Range reflects the file as it is
        // now. The total is raised to at least start plus the bytes read, so it never falls below
        // the last byte sent. In the example above, end becomes 149.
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

}
