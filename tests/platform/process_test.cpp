/*
 * Checks child processes started through spawn_process: lookup on the PATH, added environment
 * variables, exit codes, killing the whole process group, and broken pipes. It also checks that
 * pipe descriptors do not leak into later children, and how read_lines splits output. Each test
 * builds a ProcessSpec, spawns it, and takes its pipe ends with take_stdout or take_stdin. It then
 * either reads until end of file or waits for the exit status. Every test that spawns a child also
 * waits for it, so no child is left unreaped when the test ends.
 */
#include "platform/process.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvane {
namespace {

    // Takes the descriptor by value, so the caller gives it up. Reads every line until end of file
    // and collects the lines in order.
    std::vector<std::string> lines_of(UniqueFd fd)
    {
        std::vector<std::string> lines;
        read_lines(fd.get(), [&](std::string_view line) { lines.emplace_back(line); });
        return lines;
    }

    // Runs the script through sh -c. Only stdout is piped; stderr is discarded so its noise never
    // reaches the test, and stdin is null unless a test asks for a pipe.
    ProcessSpec shell(std::string script, StreamMode stdin_mode = StreamMode::Null)
    {
        return ProcessSpec {
            .program = "sh",
            .args = { "-c", std::move(script) },
            .env = {},
            .stdin_mode = stdin_mode,
            .stdout_mode = StreamMode::Pipe,
            .stderr_mode = StreamMode::Null,
        };
    }

    TEST(Process, RunsProgramsFromThePathWithAddedEnvironmentAndExitCodes)
    {
        auto command = shell("echo \"$MORVANE_TEST_VALUE\"; echo second; exit 7");
        // The variable is added to the inherited environment. "sh" is still found on the PATH, and
        // the non-ASCII value checks that its bytes pass through unchanged.
        command.env = { { "MORVANE_TEST_VALUE", "снег" } };
        auto child = spawn_process(command);
        ASSERT_TRUE(child.has_value());
        EXPECT_EQ(lines_of(child->take_stdout()), (std::vector<std::string> { "снег", "second" }));
        // After wait has reaped the child, try_wait still reports the same exit code 7 rather than
        // failing.
        EXPECT_EQ(child->wait().value(), 7);
        EXPECT_EQ(child->try_wait().value(), std::optional<int>(7));
    }

    TEST(Process, ProgramThatCannotStartIsAnError)
    {
        // A missing absolute path and a bare name that is not on the PATH both give no child.
        EXPECT_FALSE(spawn_process(ProcessSpec { .program = "/nonexistent/program" }).has_value());
        EXPECT_FALSE(spawn_process(ProcessSpec { .program = "morvane-no-such-program" }).has_value());
    }

    TEST(Process, KillEndsTheWholeProcessGroup)
    {
        // The grandchild holds the pipe too: the read ends only when it is gone as well.
        auto child = spawn_process(shell("sleep 60 & echo started; wait"));
        ASSERT_TRUE(child.has_value());
        auto out = child->take_stdout();
        char buffer[16];
        // The read blocks until "started" arrives, so the background sleep already exists before
        // kill is sent.
        ASSERT_GT(::read(out.get(), buffer, sizeof buffer), 0);
        // An empty optional means the child is still running.
        EXPECT_EQ(child->try_wait().value(), std::optional<int> {});
        // A successful kill gives a false result.
        EXPECT_FALSE(child->kill());
        // End of file with no lines can only come once the sleep, which also holds the write end,
        // has died with the shell.
        EXPECT_TRUE(lines_of(std::move(out)).empty());
        // A death by signal is reported as 128 plus the signal number, for example 128 + 9 = 137
        // for SIGKILL.
        EXPECT_EQ(child->wait().value(), 128 + SIGKILL);
        EXPECT_FALSE(child->kill()) << "a reaped child is left alone";
    }

    TEST(Process, WritingToAChildThatHasGoneFailsInsteadOfKillingUs)
    {
        auto child = spawn_process(shell("exit 0", StreamMode::Pipe));
        ASSERT_TRUE(child.has_value());
        auto in = child->take_stdin();
        // The child is reaped before the write, so the read end of its stdin is already closed.
        child->wait();
        // The write must come back as an EPIPE error code instead of ending this test process with
        // SIGPIPE.
        EXPECT_EQ(write_all(in.get(), std::string(1 << 20, 'x')), std::errc::broken_pipe);
    }

    TEST(Process, PipesAreNotInheritedByOtherChildren)
    {
        auto holder = spawn_process(shell("sleep 60", StreamMode::Pipe));
        ASSERT_TRUE(holder.has_value());
        auto held = holder->take_stdin();
        // The /proc link for the descriptor names the pipe, for example "pipe:[inode]". The second
        // child's listing is searched for this name.
        auto pipe_name = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(held.get())).string();
        ASSERT_TRUE(pipe_name.starts_with("pipe:")) << pipe_name;

        // A child started while that pipe is open must not hold it too.
        auto second = spawn_process(shell("ls -l /proc/self/fd/"));
        ASSERT_TRUE(second.has_value());
        auto lines = lines_of(second->take_stdout());
        second->wait();
        // The holder is killed and reaped before the assertions run, so a failed assertion cannot
        // leave a sleep 60 behind.
        holder->kill();
        holder->wait();
        ASSERT_FALSE(lines.empty());
        for (auto const& line : lines)
            EXPECT_EQ(line.find(pipe_name), std::string::npos) << line;
    }

    TEST(ReadLines, SplitsLinesAndSkipsOnlyTheLinesThatAreNotUtf8)
    {
        // The input holds a CRLF line, lines carrying invalid UTF-8 (the bad, overlong and
        // surrogate ones), an empty line, and a last line with no newline. The expected result
        // drops only the invalid lines, strips the CR, and keeps both the empty line and the
        // unterminated last one.
        auto child = spawn_process(shell(
            "printf 'one\\r\\nbad \\377 line\\n\\ntwo\\n\\300\\257 overlong\\n\\355\\240\\200 surrogate\\nlast'"));
        ASSERT_TRUE(child.has_value());
        EXPECT_EQ(lines_of(child->take_stdout()), (std::vector<std::string> { "one", "", "two", "last" }));
        child->wait();
    }

}
}
