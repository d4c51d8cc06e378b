/*
 * Runs libcurl's global set-up once, however many threads call.
 */
#include "net/curl_global.hpp"

#include <curl/curl.h>
#include <mutex>

namespace morvane {

void init_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}
