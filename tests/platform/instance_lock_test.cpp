/*
 * Tests the single-instance lock. claim_instance in a folder either takes the lock or finds a
 * holder and returns a RunningInstance. Taking the lock writes the process id to instance.lock and
 * puts a pipe at instance.wake. A RunningInstance can send the holder tokens with wake_instance,
 * which returns an error code that is false on success. The holder polls wake_fd and reads the
 * pending token with take_wake_up.
 */
#include "platform/instance_lock.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace morvane;
using namespace morvane::testing;
namespace fs = std::filesystem;

namespace {

// A poll with zero timeout: true only if data is already waiting, without blocking.
bool readable(int fd)
{
    pollfd wait { fd, POLLIN, 0 };
    return ::poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN);
}

TEST(InstanceLock, ALaterStartFindsTheHolderAndWakesIt)
{
    ScratchDir dir;
    auto first = claim_instance(dir.path());
    ASSERT_TRUE(first.has_value()) << first.error().message();
    auto* lock = std::get_if<InstanceLock>(&*first);
    ASSERT_NE(lock, nullptr);
    // The lock file holds the process id followed by a newline.
    EXPECT_EQ(morvane::testing::read_bytes(dir / "instance.lock"), std::to_string(::getpid()) + "\n");
    EXPECT_FALSE(readable(lock->wake_fd()));

    // The lock belongs to its opening of the file, so a second claim conflicts even here.
    auto second = claim_instance(dir.path());
    ASSERT_TRUE(second.has_value()) << second.error().message();
    auto const* running = std::get_if<RunningInstance>(&*second);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(morvane::testing::read_bytes(dir / "instance.lock"), std::to_string(::getpid()) + "\n")
        << "the second start writes nothing";

    // With nothing sent, take_wake_up gives nullopt rather than an empty token.
    EXPECT_EQ(lock->take_wake_up(), std::nullopt);
    struct Case {
        std::vector<std::string> tokens; // one wake-up each
        std::string taken;
    };
    // Several requests collapse into one wake-up carrying the last token. A token with a blank,
    // 256 characters or a newline still wakes the holder, but is taken as "".
    std::vector<Case> const cases {
        { { "" }, "" },
        { { "launcher-1_TIME42" }, "launcher-1_TIME42" },
        { { "first", "", "last" }, "last" }, // any number of requests wake the program once
        { { "with blank" }, "" },
        { { std::string(256, 't') }, "" },
        { { "a\nforged" }, "" },
    };
    for (auto const& [tokens, taken] : cases) {
        for (auto const& token : tokens)
            EXPECT_FALSE(wake_instance(*running, token));
        EXPECT_TRUE(readable(lock->wake_fd()));
        EXPECT_EQ(lock->take_wake_up(), taken) << tokens.back();
        // One take_wake_up drains every pending request, leaving the pipe unreadable.
        EXPECT_FALSE(readable(lock->wake_fd()));
    }

    // Replacing the InstanceLock in the variant destroys it, which releases the lock. Waking then
    // fails, and a new claim takes the lock.
    first->emplace<RunningInstance>(); // the lock goes with its file
    EXPECT_TRUE(wake_instance(*running)) << "nothing listens";
    auto third = claim_instance(dir.path());
    ASSERT_TRUE(third.has_value()) << third.error().message();
    EXPECT_TRUE(std::holds_alternative<InstanceLock>(*third)) << "a released lock is taken by the next start";
}

TEST(InstanceLock, AWakeUpIsNeverWrittenIntoAnythingButThePipe)
{
    ScratchDir dir;
    morvane::testing::write_bytes(dir / "instance.wake", "not a pipe");
    // A regular file in the pipe's place is refused with no_such_device_or_address and left
    // unchanged.
    EXPECT_EQ(wake_instance(RunningInstance { dir / "instance.wake" }), std::errc::no_such_device_or_address);
    EXPECT_EQ(morvane::testing::read_bytes(dir / "instance.wake"), "not a pipe");

    // The holder puts its pipe in the place of what was left there.
    auto claim = claim_instance(dir.path());
    ASSERT_TRUE(claim.has_value()) << claim.error().message();
    struct stat status { };
    // lstat checks the entry itself, so a symbolic link to a pipe would not pass.
    ASSERT_EQ(::lstat((dir / "instance.wake").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_FALSE(wake_instance(RunningInstance { dir / "instance.wake" }));
}

}
