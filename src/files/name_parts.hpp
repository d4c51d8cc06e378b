#pragma once

// Splitting a file name at its last point. The two rules differ on names that begin or end
// with a point: the stem matches files to one another, the extension is carried over or
// looked up.

#include <string_view>

namespace morvane {

// From the last "." to the end; empty when there is none or the name starts with it.
// "clip.final.mp4" -> ".mp4", ".hidden" -> "", "report." -> ".".
std::string_view file_extension(std::string_view name);

// Before the last "."; the whole name when there is none or the name ends with it.
// "a.b.c" -> "a.b", ".png" -> "", "report." -> "report.".
std::string_view file_stem(std::string_view name);

}
