#pragma once

// Which of the media stack's element factories are hardware H.264 encoders. The page's
// hardware-preferring encoder test answers yes without any GPU, so the render's "GPU" label
// rests on this list instead.

#include <span>
#include <string>
#include <vector>

namespace morvane {

struct MediaElementFactory {
    std::string name;
    // Slash-separated classification, e.g. "Codec/Encoder/Video/Hardware".
    std::string klass;
};

// The names of the hardware H.264 encoders among `factories`, sorted, each once.
std::vector<std::string> hardware_h264_encoders(std::span<MediaElementFactory const> factories);

}
