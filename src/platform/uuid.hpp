#pragma once

// Random version-4 UUIDs from the system's cryptographic random source.

#include <string>

namespace morvane {

// 36 characters: lower-case hexadecimal in groups of 8, 4, 4, 4 and 12 joined by hyphens.
std::string random_uuid();

// The same 32 lower-case hexadecimal digits without hyphens.
std::string random_uuid_simple();

}
