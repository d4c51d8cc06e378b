#include "transcribe/child_run.hpp"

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

    ChildRun run;
    auto deadline = std::chrono::steady_clock::now() + time_limit.value_or(std::chrono::milliseconds(0));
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
                run.exit_code = **state;
                break;
            }
            if (time_limit && !run.timed_out && std::chrono::steady_clock::now() >= deadline) {
                slot.child->kill();
                run.timed_out = true;
            }
        }
        std::this_thread::sleep_for(child_poll_interval);
    }
    {
        std::lock_guard guard(slot.lock);
        slot.child.reset();
    }

    run.out_lines = out.join();
    run.err_lines = err.join();
    return run;
}

}
