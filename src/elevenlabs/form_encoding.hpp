#pragma once

#include <string>
#include <string_view>

namespace morvane {

// The application/x-www-form-urlencoded byte serializer: A-Z a-z 0-9 * - . _ stay, a
// blank becomes "+", every other byte "%XX" with upper-case hex digits.
std::string form_urlencode(std::string_view bytes);

}
