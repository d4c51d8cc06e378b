#pragma once

// Answers with a stored file: whole, or one byte range of it.

#include "error/app_error.hpp"
#include "http/api_request.hpp"
#include "http/message.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace morvane {

// A file as it was looked up; its size, not the size at reading time, decides the ranges.
struct FileDescription {
    std::filesystem::path path;
    std::string mime;
    uint64_t size { 0 };
};

// The head of every file answer: 200 with Content-Type, Accept-Ranges, X-Content-Type-Options
// and Cache-Control (private, immutable, one year).
HttpResponse file_response(FileDescription const& file);

// 200 with the whole file, 206 with the one range that the Range header asks for, or 416.
// The whole file is a streamed body of the length the file has when it is opened. A range
// of a file that is shorter on disk than described is answered with the bytes it carries
// and headers that promise no more. A file that cannot be opened or read is Internal.
Result<HttpResponse> serve_file_range(ApiRequest const& request, FileDescription const& file);

}
