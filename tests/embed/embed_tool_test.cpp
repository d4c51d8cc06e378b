/*
 * Runs the embed tool binary, whose path comes from MORVANE_EMBED_TOOL, as a child process with
 * stdout discarded and stderr captured line by line. The tests check that it creates missing
 * output folders, and that a failed write exits with 1, prints a message naming the file and the
 * reason, and leaves no temporary file behind.
 */
#include "platform/process.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

namespace morvane {
namespace {

    using morvane::testing::ScratchDir;

    struct ToolRun {
        int exit_code { -1 };
        std::string errors;
    };

    // If the spawn fails, the default ToolRun comes back with exit code -1 and no errors, so the
    // exit-code checks fail.
    ToolRun run_embed(std::vector<std::string> args)
    {
        auto child = spawn_process(ProcessSpec { .program = MORVANE_EMBED_TOOL,
            .args = std::move(args),
            .stdout_mode = StreamMode::Null,
            .stderr_mode = StreamMode::Pipe });
        if (!child)
            return {};
        ToolRun run;
        // Stderr is read to its end before waiting, and every line is stored with its newline
        // restored.
        read_lines(child->take_stderr().get(), [&](std::string_view line) { run.errors += std::string(line) + "\n"; });
        // A failed wait is reported as -1.
        run.exit_code = child->wait().value_or(-1);
        return run;
    }

    TEST(EmbedTool, WritesIntoAFolderThatDoesNotExistYet)
    {
        ScratchDir scratch("embed");
        morvane::testing::write_bytes(scratch / "input.txt", "hi");
        auto out = scratch / "generated/deeper/embedded.cpp";
        auto run
            = run_embed({ "--namespace", "ns", "--out", out.string(), "text=" + (scratch / "input.txt").string() });
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_NE(morvane::testing::read_bytes(out).find("std::string_view text()"), std::string::npos);
    }

    TEST(EmbedTool, AFailedWriteNamesTheFileAndTheReason)
    {
        ScratchDir scratch("embed");
        morvane::testing::write_bytes(scratch / "input.txt", "hi");
        morvane::testing::write_bytes(scratch / "plain-file", "");
        struct Case {
            std::filesystem::path out;
            std::string message;
        };
        // In the first case the target is a folder, so the write fails with "Is a directory". In
        // the second the parent is a plain file, so folder creation fails; only the text before
        // the reason is checked there.
        Case const cases[] {
            { scratch / "taken", "cannot write " + (scratch / "taken").string() + ": Is a directory" },
            { scratch / "plain-file/embedded.cpp",
                "cannot create the folder of " + (scratch / "plain-file/embedded.cpp").string() + ": " },
        };
        std::filesystem::create_directory(scratch / "taken");
        for (auto const& [out, message] : cases) {
            SCOPED_TRACE(out);
            auto run
                = run_embed({ "--namespace", "ns", "--out", out.string(), "text=" + (scratch / "input.txt").string() });
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_TRUE(run.errors.starts_with("morvane-embed: " + message)) << run.errors;
        }
        // The tool is expected to write through "taken.tmp" beside the target and to remove it
        // after a failure.
        EXPECT_FALSE(std::filesystem::exists(scratch / "taken.tmp")) << "no temporary is left behind";
    }

}
}
