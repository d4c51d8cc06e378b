#pragma once

// Stand-ins for the outside world of a transcription: a fake uv release served on
// loopback (behind a redirect, as the real latest-release address answers), the fake uv
// and nvidia-smi programs, and the stub recogniser's plan.

#include "support/http_test_server.hpp"
#include "support/scratch_dir.hpp"
#include "transcribe/uv_download.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace morvane::testing {

// A 16-bit mono WAV of `samples` silent samples at 16 kHz.
inline std::string silent_wav(uint32_t samples = 1600)
{
    auto le32 = [](uint32_t v) { return std::string { char(v), char(v >> 8), char(v >> 16), char(v >> 24) }; };
    auto le16 = [](uint16_t v) { return std::string { char(v), char(v >> 8) }; };
    uint32_t data = samples * 2;
    return "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(16000) + le32(32000) + le16(2)
        + le16(16) + "data" + le32(data) + std::string(data, '\0');
}

inline std::filesystem::path fakes_dir()
{
    return MORVANE_TRANSCRIBE_FAKES;
}

// Puts the fake nvidia-smi first on PATH and tells the fake uv where its pieces are.
inline void use_fake_programs()
{
    static bool const done = [] {
        std::string path = (fakes_dir() / "bin").string() + ":" + std::getenv("PATH");
        setenv("PATH", path.c_str(), 1);
        setenv("FAKE_UV_PYTHON", MORVANE_TEST_PYTHON3, 1);
        setenv("FAKE_UV_SITE", (fakes_dir() / "site").c_str(), 1);
        return true;
    }();
    (void)done;
}

// A gzip tar archive of `folder`'s entries, made with the system's tar.
inline std::string make_archive(std::filesystem::path const& folder, std::string const& members, std::string flags = "")
{
    auto archive = folder.parent_path() / (folder.filename().string() + ".tar.gz");
    std::string command = "tar -czf '" + archive.string() + "' " + flags + " -C '" + folder.string() + "' " + members;
    if (std::system(command.c_str()) != 0)
        return {};
    return read_bytes(archive);
}

// The release archive as published: a folder holding uv (here the fake one) and uvx.
inline std::string fake_uv_archive(std::filesystem::path const& scratch)
{
    auto folder = scratch / "release";
    auto inner = folder / "uv-x86_64-unknown-linux-gnu";
    std::filesystem::create_directories(inner);
    std::filesystem::copy_file(fakes_dir() / "uv", inner / "uv", std::filesystem::copy_options::overwrite_existing);
    write_bytes(inner / "uvx", "#!/bin/sh\n");
    return make_archive(folder, "uv-x86_64-unknown-linux-gnu");
}

// Serves `archive` and its checksum under /latest/download/ through a redirect to
// /files/, as the release address does.
class FakeUvRelease {
public:
    explicit FakeUvRelease(std::string archive)
        : m_archive(std::move(archive))
        , m_checksum(sha256_hex(m_archive) + "  " + std::string(uv_archive_name) + "\n")
        , m_server([this](TestRequest const& request) { return answer(request); })
    {
    }

    std::string base() const { return m_server.base_url() + "/latest/download"; }
    HttpTestServer& server() { return m_server; }

    uint16_t archive_status { 200 };
    std::optional<std::string> checksum_override;
    std::optional<std::string> redirect_override; // Location for the archive

private:
    TestResponse answer(TestRequest const& request)
    {
        std::string name(uv_archive_name);
        auto path = request.path();
        if (path == "/latest/download/" + name || path == "/latest/download/" + name + ".sha256") {
            TestResponse redirect { .status = 302 };
            auto file = path.substr(std::string("/latest/download/").size());
            auto location = "/files/" + file;
            if (redirect_override && file == name)
                location = *redirect_override;
            redirect.headers.emplace_back("Location", location);
            return redirect;
        }
        if (path == "/files/" + name)
            return TestResponse { .status = archive_status, .body = m_archive };
        if (path == "/files/" + name + ".sha256")
            return TestResponse { .status = 200, .body = checksum_override.value_or(m_checksum) };
        return TestResponse { .status = 404, .body = "not found" };
    }

    std::string m_archive;
    std::string m_checksum;
    HttpTestServer m_server;
};

}
