#pragma once

// A channels folder with one channel, and requests through the real router.

#include "api/app_state.hpp"
#include "http/router.hpp"
#include "i18n/translate.hpp"
#include "store/identifiers.hpp"
#include "support/scratch_dir.hpp"
#include "transcribe/transcription_state.hpp"

#include "json/json.hpp"
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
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

struct FormPart {
    std::string name;
    std::string value;
    std::optional<std::string> file_name;
};

inline std::string const form_boundary = "video-test-boundary";

inline std::string multipart_body(std::vector<FormPart> const& parts)
{
    std::string body;
    for (auto const& part : parts) {
        body += "--" + form_boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (part.file_name)
            body += "; filename=\"" + *part.file_name + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + part.value + "\r\n";
    }
    return body + "--" + form_boundary + "--\r\n";
}

struct VideoRoutes : ::testing::Test {
    ScratchDir scratch { "video-routes" };
    std::filesystem::path root = scratch / "channels";
    std::string channel = folder_id("Канал");
    std::filesystem::path channel_folder = root / "Канал";
    AppState state;

    VideoRoutes()
    {
        std::filesystem::create_directories(channel_folder);
        Config config;
        config.base_folder = root.string();
        state.config = std::make_unique<ConfigStore>(scratch / "config.json", scratch / "secret.key", config);
        state.transcription = std::make_shared<TranscriptionState>(scratch / "whisper");
        state.uploads = std::make_shared<PendingUploads>();
        state.base_url = "api://localhost";
    }

    std::string videos_uri(std::string const& rest = {}) const
    {
        return "/channels/" + channel + "/videos" + (rest.empty() ? "" : "/" + rest);
    }

    HttpResponse send(std::string method, std::string uri, std::string body = {}, HeaderList headers = {})
    {
        return route_request(
            state, HttpRequest { std::move(method), std::move(uri), std::move(headers), std::move(body) });
    }
    HttpResponse send_form(std::string method, std::string uri, std::vector<FormPart> const& parts)
    {
        return send(std::move(method), std::move(uri), multipart_body(parts),
            { { "Content-Type", "multipart/form-data; boundary=" + form_boundary } });
    }
    static Json body_of(HttpResponse const& response) { return parse_json(response.body).value_or(Json("not json")); }

    Json create_video(std::string const& title, std::vector<FormPart> more = {})
    {
        more.insert(more.begin(), FormPart { "title", title });
        auto const response = send_form("POST", videos_uri(), more);
        EXPECT_EQ(response.status, 201) << response.body;
        return body_of(response);
    }

    static Json error(std::string const& key, std::optional<std::string> field = std::nullopt)
    {
        Json body { { "error", translate(key) } };
        if (field)
            body["field"] = *field;
        return body;
    }
};

}
