#pragma once

// The one place where an error becomes an answer.

#include "error/app_error.hpp"
#include "http/message.hpp"

namespace morvane {

// Status and JSON error body of the error. An Internal error first prints its raw cause
// to standard error, then answers with the translated `internal` text.
HttpResponse error_response(AppError const& error);

}
