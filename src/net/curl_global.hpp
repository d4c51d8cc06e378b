#pragma once

namespace morvane {

// libcurl's process-wide set-up, done once for the whole program before any handle is made:
// curl_global_init is not thread-safe, and clients are made from many request threads.
void init_curl_once();

}
