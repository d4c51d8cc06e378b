/*
 * Checks BlockingPool through its public calls. submit reports whether a task was accepted,
 * thread_count reports live worker threads, and destroying the pool waits for work still queued.
 * The tests depend on timing, so they use short sleeps and bounded waits instead of exact
 * schedules.
 */
#include "http/blocking_pool.hpp"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace morvane;
using namespace std::chrono_literals;

TEST(BlockingPool, ASlowTaskDoesNotHoldUpTheNext)
{
    BlockingPool pool;
    std::promise<void> second_ran;
    auto second_done = second_ran.get_future();
    std::promise<bool> first_result;
    auto first_saw_second = first_result.get_future();
    // The first task blocks until the second has run; a pool that cannot grow would leave
    // the second queued behind it.
    ASSERT_TRUE(pool.submit([&] { first_result.set_value(second_done.wait_for(10s) == std::future_status::ready); }));
    // The pause lets the first task start and take a thread before the second is submitted.
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(pool.submit([&] { second_ran.set_value(); }));
    EXPECT_TRUE(first_saw_second.get());
}

TEST(BlockingPool, ReusesIdleThreadsAndLetsThemGoAfterKeepAlive)
{
    // The 50 ms keep-alive is short, so the polling loop below (up to 500 polls of 2 ms) can watch
    // idle threads exit.
    BlockingPool pool(512, 50ms);
    for (int i = 0; i < 20; ++i) {
        std::promise<void> ran;
        auto done = ran.get_future();
        ASSERT_TRUE(pool.submit([&] { ran.set_value(); }));
        done.wait();
        std::this_thread::sleep_for(1ms);
    }
    // Each task finishes before the next one is submitted, so an idle thread can be reused and the
    // count stays small.
    EXPECT_LE(pool.thread_count(), 2u);
    for (int i = 0; i < 500 && pool.thread_count() > 0; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(pool.thread_count(), 0u);
}

TEST(BlockingPool, DestructionRunsEveryQueuedTaskFirst)
{
    std::atomic<int> ran { 0 };
    {
        BlockingPool pool(2);
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(pool.submit([&] {
                std::this_thread::sleep_for(100us);
                ++ran;
            }));
    }
    EXPECT_EQ(ran, 50);
}
