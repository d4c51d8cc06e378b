#include "files/names.hpp"

#include "error/app_error.hpp"
#include "http/message.hpp"

#include "json/json.hpp"
