/*
 * Picks hardware H.264 encoders from a list of media element factories. A factory qualifies when
 * its slash-separated class has Encoder, Video and Hardware as whole parts and its name contains
 * lowercase h264. The names come back sorted, with duplicates removed.
 */
#include "host/rules/hardware_encoders.hpp"

#include <algorithm>
#include <ranges>
#include <string_view>

namespace morvane {

namespace {

    bool has_class(std::string_view klass, std::string_view wanted)
    {
        // Parts match exactly, so "Encoder" is found in "Codec/Encoder/Video/Hardware" but not in
        // "Encoder/Video".
        for (auto part : std::views::split(klass, '/')) {
            if (std::string_view(part.begin(), part.end()) == wanted)
                return true;
        }
        return false;
    }

    bool is_hardware_h264_encoder(MediaElementFactory const& factory)
    {
        return has_class(factory.klass, "Encoder") && has_class(factory.klass, "Video")
            && has_class(factory.klass, "Hardware") && factory.name.contains("h264");
    }

}

std::vector<std::string> hardware_h264_encoders(std::span<MediaElementFactory const> factories)
{
    std::vector<std::string> names;
    for (auto const& factory : factories) {
        if (is_hardware_h264_encoder(factory))
            names.push_back(factory.name);
    }
    std::ranges::sort(names);
    auto [first, last] = std::ranges::unique(names);
    names.erase(first, last);
    return names;
}

}
