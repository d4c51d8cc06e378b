/*
 * Turns an answer into its bytes: the plain body, or a file body read whole from offset zero into
 * a buffer of the file's size.
 */
#include "support/response_bytes.hpp"

namespace morvane::testing {

std::string response_bytes(HttpResponse const& response)
{
    if (!response.file_body)
        return response.body;
    std::string bytes(response.file_body->size(), '\0');
    auto read = response.file_body->read_at(0, bytes);
    if (!read)
        return "<the file body failed: " + read.error().message + ">";
    return bytes;
}

}
