#include "http/blocking_pool.hpp"

#include <system_error>
#include <thread>

namespace morvane {

BlockingPool::BlockingPool(std::size_t max_threads, std::chrono::milliseconds keep_alive)
    : m_max_threads(max_threads == 0 ? 1 : max_threads)
    , m_keep_alive(keep_alive)
{
}

BlockingPool::~BlockingPool()
{
    std::unique_lock guard(m_lock);
    m_stopping = true;
    m_wake.notify_all();
    m_gone.wait(guard, [&] { return m_threads == 0; });
}

bool BlockingPool::submit(Task&& task)
{
    std::unique_lock guard(m_lock);
    if (m_stopping)
        return false;
    // Every queued task already has an idle thread promised to it when m_idle covers it.
    bool needs_thread = m_idle <= m_queue.size() && m_threads < m_max_threads;
    if (needs_thread) {
        try {
            std::thread([this] { work(); }).detach();
            ++m_threads;
        } catch (std::system_error const&) {
            if (m_threads == 0)
                return false;
        }
    }
    m_queue.push_back(std::move(task));
    m_wake.notify_one();
    return true;
}

std::size_t BlockingPool::thread_count() const
{
    std::lock_guard guard(m_lock);
    return m_threads;
}

void BlockingPool::work()
{
    std::unique_lock guard(m_lock);
    while (true) {
        ++m_idle;
        bool woke = m_wake.wait_for(guard, m_keep_alive, [&] { return !m_queue.empty() || m_stopping; });
        --m_idle;
        if (m_queue.empty() && (m_stopping || !woke))
            break;
        if (m_queue.empty())
            continue;
        auto task = std::move(m_queue.front());
        m_queue.pop_front();
        guard.unlock();
        try {
            task();
        } catch (...) {
            // A task answers for its own failures; one that escapes must not end the process.
        }
        task = nullptr;
        guard.lock();
    }
    --m_threads;
    if (m_threads == 0)
        m_gone.notify_all();
}

BlockingPool& blocking_pool()
{
    // Never destroyed: request tasks may still run while the process exits.
    static auto* pool = new BlockingPool();
    return *pool;
}

}
