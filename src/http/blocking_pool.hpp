#pragma once

// A pool of threads for blocking work that grows when every thread is busy, so a slow
// task never holds up the next one; idle threads leave after a while.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace morvane {

class BlockingPool {
public:
    using Task = std::move_only_function<void()>;

    explicit BlockingPool(
        std::size_t max_threads = 512, std::chrono::milliseconds keep_alive = std::chrono::seconds(10));
    // Runs the tasks already queued, then waits for every thread to leave.
    ~BlockingPool();

    BlockingPool(BlockingPool const&) = delete;
    BlockingPool& operator=(BlockingPool const&) = delete;

    // Queues the task and starts a thread when none is idle. False, with the task not
    // queued, when the pool has no thread and none can be started.
    bool submit(Task&& task);

    std::size_t thread_count() const;

private:
    void work();

    std::size_t const m_max_threads;
    std::chrono::milliseconds const m_keep_alive;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_gone;
    std::deque<Task> m_queue;
    std::size_t m_threads { 0 };
    std::size_t m_idle { 0 };
    bool m_stopping { false };
};

// The process-wide pool of the request tasks.
BlockingPool& blocking_pool();

}
