#pragma once

// A channels folder with one channel, and requests through the real router.

#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "support/route_fixture.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <string>
#include <vector>

namespace morvane::testing {

inline std::string const png_bytes = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, 'p');

// "RIFF", size, "WAVE" and a 16-bit PCM format chunk with an empty data chunk.
inline std::string wav_bytes()
{
    std::string wav = "RIFF";
    wav += std::string("\x24\0\0\0", 4) + "WAVEfmt " + std::string("\x10\0\0\0\x01\0\x01\0", 8);
    wav += std::string("\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0", 12) + "data" + std::string(4, '\0');
    return wav;
}

inline std::string const mp3_bytes = std::string("ID3\x03\0\0\0\0\0\0", 10) + std::string(60, '\0');

struct VideoRoutes : RouteTest {
    std::filesystem::path root = scratch / "channels";
    std::string channel = folder_id("Канал");
    std::filesystem::path channel_folder = root / "Канал";

    VideoRoutes() : RouteTest("video-routes")
    {
        std::filesystem::create_directories(channel_folder);
        Config config;
        config.base_folder = root.string();
        use_config(config);
    }

    std::string videos_uri(std::string const& rest = {}) const
    {
        return "/channels/" + channel + "/videos" + (rest.empty() ? "" : "/" + rest);
    }

    Json create_video(std::string const& title, std::vector<FormPart> more = {})
    {
        more.insert(more.begin(), FormPart { "title", title });
        auto const response = send_form("POST", videos_uri(), more);
        EXPECT_EQ(response.status, 201) << response.body;
        return body_of(response);
    }
};

// The channel with one video in it, the first of its folders.
struct OneVideoRoutes : VideoRoutes {
    std::string video;
    std::filesystem::path folder;

    explicit OneVideoRoutes(std::string const& title)
        : video(create_video(title)["id"].get<std::string>())
        , folder(channel_folder / ("1. " + title))
    {
    }
};

}
