/*
 * Unit tests for the pieces that install uv and probe the GPU: trimming uv's error output, running
 * uv as a cancellable child process, and choosing and extracting the uv program from its archive.
 * They also cover downloading the archive with its checksum and redirects from a fake release
 * server, and detecting a GPU through a fake nvidia-smi. Child processes are registered in a
 * ChildProcessSlot so another thread can kill them. The slot is checked to be empty after a failed
 * start and after a probe times out.
 */
#include "i18n/translate.hpp"
#include "transcribe/gpu_probe.hpp"
#include "transcribe/uv_archive.hpp"
#include "transcribe/uv_download.hpp"
#include "transcribe/uv_runner.hpp"
#include "transcribe_fixture.hpp"

#include <gtest/gtest.h>

namespace morvane {
namespace {

    using namespace morvane::testing;

    // Blank and whitespace-only lines are dropped before the last five are kept and joined with
    // newlines; no lines give an empty string.
    TEST(UvErrorDetail, KeepsTheLastFiveNonBlankLines)
    {
        std::vector<std::string> twelve;
        for (int i = 1; i <= 12; ++i)
            twelve.push_back("line " + std::to_string(i));
        EXPECT_EQ(uv_error_detail(twelve), "line 8\nline 9\nline 10\nline 11\nline 12");
        EXPECT_EQ(uv_error_detail({ "a", "", "   ", "b" }), "a\nb");
        EXPECT_EQ(uv_error_detail({}), "");
    }

    TEST(RunUv, OutcomesOfTheTool)
    {
        set_current_language(Language::En);
        std::atomic<bool> cancel { false };
        ChildProcessSlot slot;
        auto sh = std::filesystem::path("/bin/sh");

        // A million bytes is far more than a pipe buffers, so this passes only if output is
        // drained while the tool runs.
        EXPECT_TRUE(run_uv(sh, { "-c", "yes | head -c 1000000; exit 0" }, {}, cancel, slot).has_value())
            << "a tool that prints much to its output never stalls";

        // On a failing exit, the message is the install prefix followed by the non-blank stderr
        // lines; with no output only the prefix remains.
        auto failed
            = run_uv(sh, { "-c", "echo a >&2; echo >&2; echo '   ' >&2; echo b >&2; exit 1" }, {}, cancel, slot);
        EXPECT_EQ(failed.error(), "Could not install faster-whisper: a\nb");
        EXPECT_EQ(run_uv(sh, { "-c", "exit 1" }, {}, cancel, slot).error(), "Could not install faster-whisper: ");

        // A program that cannot be started gives a different prefix and leaves no child in the
        // slot.
        auto missing = run_uv("/nonexistent/uv", {}, {}, cancel, slot);
        EXPECT_TRUE(missing.error().starts_with("Could not start uv: ")) << missing.error();
        EXPECT_FALSE(slot.child.has_value());

        // With cancel already set, a tool that would exit 0 still reports Cancelled.
        cancel = true;
        EXPECT_EQ(run_uv(sh, { "-c", "exit 0" }, {}, cancel, slot).error(), "Cancelled.");
    }

    TEST(RunUv, CancelEndsTheToolInTheSlot)
    {
        set_current_language(Language::En);
        std::atomic<bool> cancel { false };
        ChildProcessSlot slot;
        // The canceller polls the slot under its lock until run_uv has registered the child, then
        // sets cancel and kills it. Without the kill, sleep 60 would keep run_uv waiting for a
        // minute.
        std::thread canceller([&] {
            while (true) {
                {
                    std::lock_guard guard(slot.lock);
                    if (slot.child) {
                        cancel = true;
                        slot.child->kill();
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        auto result = run_uv("/bin/sh", { "-c", "sleep 60 & wait" }, {}, cancel, slot);
        canceller.join();
        EXPECT_EQ(result.error(), "Cancelled.");
    }

    // Exactly one member named uv, at the top or one directory down, is picked, and a leading ./
    // is allowed. uvx alone, two uv members or a uv two levels deep give nothing. An absolute or
    // .. member anywhere in the listing refuses the whole listing.
    TEST(UvArchive, PicksTheOneUvProgramAndRefusesUnsafeMembers)
    {
        struct Case {
            std::vector<std::string> listing;
            std::optional<std::string> member;
        };
        std::vector<Case> cases {
            { { "uv-x86_64-unknown-linux-gnu/", "uv-x86_64-unknown-linux-gnu/uv", "uv-x86_64-unknown-linux-gnu/uvx" },
                "uv-x86_64-unknown-linux-gnu/uv" },
            { { "uv", "uvx" }, "uv" },
            { { "./uv" }, "./uv" },
            { { "uvx", "dir/uvx" }, std::nullopt },
            { { "a/uv", "b/uv" }, std::nullopt },
            { { "a/b/uv" }, std::nullopt },
            { { "dir/uv", "/etc/passwd" }, std::nullopt },
            { { "dir/uv", "dir/../../evil" }, std::nullopt },
            { { "../uv" }, std::nullopt },
            { { "dir/u v/uv" }, std::nullopt },
        };
        for (auto const& c : cases) {
            auto picked = pick_uv_member(c.listing);
            // The listing's last member labels a failing case.
            EXPECT_EQ(picked ? std::optional(*picked) : std::nullopt, c.member) << c.listing.back();
        }
    }

    // Only uv itself lands in home, with the fake program's bytes and the owner execute bit set.
    TEST(UvArchive, ExtractsOnlyTheUvProgram)
    {
        ScratchDir dir { "transcribe" };
        auto home = dir.path() / "home";
        std::filesystem::create_directories(home);
        auto archive = dir.path() / "uv.tar.gz";
        write_bytes(archive, fake_uv_archive(dir.path()));
        ChildProcessSlot slot;
        ASSERT_TRUE(extract_uv(home, archive, slot).has_value());
        EXPECT_TRUE(std::filesystem::is_regular_file(home / "uv"));
        EXPECT_EQ(read_bytes(home / "uv"), read_bytes(fakes_dir() / "uv"));
        EXPECT_NE(std::filesystem::status(home / "uv").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
        std::vector<std::string> left;
        for (auto const& entry : std::filesystem::directory_iterator(home))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string> { "uv" });
    }

    // A symlinked uv, a member stored with its absolute path (the -P passed to make_archive), and
    // a file that is not an archive are all refused, and none leaves uv in home.
    TEST(UvArchive, RefusesArchivesWithUnsafeOrLinkedMembers)
    {
        set_current_language(Language::En);
        ScratchDir dir { "transcribe" };
        auto home = dir.path() / "home";
        std::filesystem::create_directories(home);
        ChildProcessSlot slot;

        auto linked = dir.path() / "linked";
        std::filesystem::create_directories(linked / "pkg");
        std::filesystem::create_symlink("/etc/passwd", linked / "pkg" / "uv");
        auto archive = dir.path() / "a.tar.gz";
        write_bytes(archive, make_archive(linked, "pkg"));
        EXPECT_EQ(extract_uv(home, archive, slot).error(), "Could not extract uv.");

        auto absolute = dir.path() / "absolute";
        std::filesystem::create_directories(absolute / "pkg");
        write_bytes(absolute / "pkg" / "uv", "x");
        write_bytes(archive, make_archive(absolute, "pkg " + (absolute / "pkg" / "uv").string(), "-P"));
        auto refused = extract_uv(home, archive, slot);
        EXPECT_TRUE(refused.error().starts_with("Could not extract uv. unsafe archive member /")) << refused.error();

        write_bytes(archive, "not an archive");
        EXPECT_EQ(extract_uv(home, archive, slot).error(), "Could not extract uv.");
        EXPECT_FALSE(std::filesystem::exists(home / "uv"));
    }

    // The digest is the first 64 hex characters, lowercased, and leading newlines are allowed;
    // shorter or non-hex text gives nothing.
    TEST(UvDownload, ChecksumFile)
    {
        std::string digest(64, 'a');
        EXPECT_EQ(parse_sha256_file(std::string(64, 'A') + "  uv.tar.gz\n"), digest);
        EXPECT_EQ(parse_sha256_file("\n" + digest), digest);
        EXPECT_FALSE(parse_sha256_file("abc  uv.tar.gz").has_value());
        EXPECT_FALSE(parse_sha256_file(std::string(64, 'g')).has_value());
        // Checked against the well-known SHA-256 digest of abc.
        EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    }

    // A good archive comes back byte for byte after four requests to the fake server. A zero
    // checksum is reported as not matching, and an unparsable one fails.
    TEST(UvDownload, FollowsTheRedirectAndVerifiesTheChecksum)
    {
        FakeUvRelease release("archive bytes");
        auto bytes = download_uv(release.base(), {}, nullptr);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        EXPECT_EQ(*bytes, "archive bytes");
        EXPECT_EQ(release.server().request_count(), 4u);

        release.checksum_override = std::string(64, '0');
        EXPECT_EQ(download_uv(release.base(), {}, nullptr).error(),
            "the checksum of uv-x86_64-unknown-linux-gnu.tar.gz does not match");
        release.checksum_override = "garbage";
        EXPECT_FALSE(download_uv(release.base(), {}, nullptr).has_value());
    }

    TEST(UvDownload, FailuresOfTheTransfer)
    {
        FakeUvRelease release("archive bytes");
        // 404 and 503 both surface their status code in the error.
        for (uint16_t status : { 404, 503 }) {
            release.archive_status = status;
            auto failed = download_uv(release.base(), {}, nullptr);
            EXPECT_NE(failed.error().find("HTTP status " + std::to_string(status)), std::string::npos)
                << failed.error();
        }
        release.archive_status = 200;

        // A plain-http hop off the configured base is refused before it is fetched.
        HttpTestServer other([](TestRequest const&) { return TestResponse { .status = 200, .body = "evil" }; });
        release.redirect_override = other.base_url() + "/uv";
        EXPECT_TRUE(download_uv(release.base(), {}, nullptr).error().starts_with("refused address"));
        EXPECT_EQ(other.request_count(), 0u);

        // A redirect back to the same download path repeats until the redirect limit is hit.
        release.redirect_override = "/latest/download/" + std::string(uv_archive_name);
        EXPECT_TRUE(download_uv(release.base(), {}, nullptr).error().starts_with("too many redirects"));
    }

    // Only the gpu mode reports a GPU. A hanging nvidia-smi is abandoned after the 300 ms timeout
    // and leaves no child in the slot, and a PATH that finds nothing gives false.
    TEST(GpuProbe, FakeNvidiaSmiModes)
    {
        use_fake_programs();
        ChildProcessSlot slot;
        struct Case {
            char const* mode;
            bool gpu;
        };
        for (auto c : { Case { "gpu", true }, Case { "silent", false }, Case { "fail", false } }) {
            setenv("FAKE_NVIDIA_SMI", c.mode, 1);
            EXPECT_EQ(probe_gpu(slot), c.gpu) << c.mode;
        }
        setenv("FAKE_NVIDIA_SMI", "hang", 1);
        EXPECT_FALSE(probe_gpu(slot, std::chrono::milliseconds(300)));
        EXPECT_FALSE(slot.child.has_value());
        unsetenv("FAKE_NVIDIA_SMI");

        // PATH is saved and restored so later tests still find the fake programs.
        auto path = std::string(std::getenv("PATH"));
        setenv("PATH", "/nonexistent", 1);
        EXPECT_FALSE(probe_gpu(slot));
        setenv("PATH", path.c_str(), 1);
    }

}
}
