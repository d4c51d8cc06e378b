/*
 * Runs a child process to its end while keeping it in a shared slot, so another thread holding the
 * slot's lock can end it. run_child_in_slot spawns the child, starts one PipeCollector thread per
 * piped stream, moves the child into the slot and calls wait_in_slot. The collected lines are
 * taken only after the wait, through join().
 */
#include "transcribe/child_run.hpp"

#include <algorithm>
#include <thread>

namespace morvane {

namespace {

    // Drains one pipe on a thread of its own; the lines are read after join().
    class PipeCollector {
    public:
        void start(UniqueFd fd)
        {
            if (!fd.valid())
                return;
            // The thread captures this, so the collector must stay in place and be joined before
            // it is destroyed.
            m_thread = std::thread([this, fd = std::move(fd)] {
                read_lines(fd.get(), [this](std::string_view line) { m_lines.emplace_back(line); });
            });
        }
        std::vector<std::string> join()
        {
            if (m_thread.joinable())
                m_thread.join();
            return std::move(m_lines);
        }

    private:
        std::thread m_thread;
        std::vector<std::string> m_lines;
    };

}

SlotWait wait_in_slot(ChildProcessSlot& slot, std::optional<std::chrono::milliseconds> time_limit)
{
    SlotWait waited;
    auto deadline = std::chrono::steady_clock::now() + time_limit.value_or(std::chrono::milliseconds(0));
    // Short pauses first: most children asked about here have just closed their output.
    std::chrono::milliseconds pause { 5 };
    // The lock is held only while asking about the child, and the sleep happens outside it, so a
    // cancel can take the lock and kill or remove the child; a slot emptied that way ends the wait
    // with exit code -1.
    while (true) {
        {
            std::lock_guard guard(slot.lock);
            if (!slot.child)
                break;
            auto state = slot.child->try_wait();
            if (!state) {
                // The child cannot be asked about any more; waiting on would never end.
                slot.child->kill();
                break;
            }
            if (*state) {
                waited.exit_code = **state;
                break;
            }
            // After a timeout kill the loop keeps polling until the child is reaped; timed_out
            // keeps it from being killed twice.
            if (time_limit && !waited.timed_out && std::chrono::steady_clock::now() >= deadline) {
                slot.child->kill();
                waited.timed_out = true;
            }
        }
        std::this_thread::sleep_for(pause);
        // Pauses run 5, 10, 20 and so on up to 160 ms, then stay at child_poll_interval.
        pause = std::min(pause * 2, child_poll_interval);
    }
    std::lock_guard guard(slot.lock);
    slot.child.reset();
    return waited;
}

std::expected<ChildRun, std::string> run_child_in_slot(
    ProcessSpec const& command, ChildProcessSlot& slot, std::optional<std::chrono::milliseconds> time_limit)
{
    auto spawned = spawn_process(command);
    if (!spawned)
        return std::unexpected(error_text(spawned.error()));
    ChildProcess child = std::move(*spawned);

    PipeCollector out;
    PipeCollector err;
    try {
        out.start(child.take_stdout());
        err.start(child.take_stderr());
    } catch (std::system_error const& error) {
        child.kill();
        child.wait();
        out.join();
        err.join();
        return std::unexpected(std::string(error.what()));
    }

    {
        std::lock_guard guard(slot.lock);
        slot.child = std::move(child);
    }

    auto waited = wait_in_slot(slot, time_limit);
    ChildRun run { .exit_code = waited.exit_code, .timed_out = waited.timed_out };
    run.out_lines = out.join();
    run.err_lines = err.join();
    return run;
}

}
