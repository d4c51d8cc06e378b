#pragma once

// The multipart/form-data reader: parts in body order, text parts decoded by their
// charset, file parts kept as bytes.

#include "error/app_error.hpp"
#include "http/request_body.hpp"

#include <string_view>

namespace morvane {

// The whole body and the boundary of its content type. A body without the boundary line,
// with a part whose headers cannot be read, or one that ends before the closing boundary
// is `badRequest`.
Result<FormData> read_multipart_form(std::string_view body, std::string_view boundary);

}
