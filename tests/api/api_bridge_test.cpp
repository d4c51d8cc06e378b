/*
 * Checks that spawn_api_request answers each request exactly once through its callback, for found
 * and unfound routes alike. It also checks that the callback runs on a thread other than the
 * caller's.
 */
#include "api/api_bridge.hpp"
#include "support/route_fixture.hpp"
#include "support/scratch_dir.hpp"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace morvane;
using namespace std::chrono_literals;

TEST(ApiBridge, EveryRequestIsAnsweredExactlyOnceAlsoErrors)
{
    morvane::testing::ScratchDir dir;
    std::shared_ptr<AppState const> state = morvane::testing::make_app_state(dir.path());
    constexpr int count = 64;
    // One counter per request index; any value other than 1 means an answer was lost or repeated.
    std::atomic<int> answers[count] {};
    std::atomic<int> not_found { 0 };
    std::latch all_answered(count);
    for (int i = 0; i < count; ++i) {
        auto uri = i % 2 == 0 ? "/health" : "/no/such/route";
        spawn_api_request(state, HttpRequest { "GET", uri, {}, {} }, [&, i](HttpResponse response) {
            if (response.status == 404)
                ++not_found;
            ++answers[i];
            all_answered.count_down();
        });
    }
    all_answered.wait();
    // The short pause after the latch gives a duplicate callback time to arrive, so the per-index
    // counts can catch it.
    std::this_thread::sleep_for(20ms);
    for (auto const& answer : answers)
        EXPECT_EQ(answer, 1);
    EXPECT_EQ(not_found, count / 2);
}

TEST(ApiBridge, AnswersOnAPoolThreadNotTheCaller)
{
    morvane::testing::ScratchDir dir;
    std::shared_ptr<AppState const> state = morvane::testing::make_app_state(dir.path());
    std::promise<std::thread::id> answered_on;
    auto id = answered_on.get_future();
    spawn_api_request(state, HttpRequest { "GET", "/health", {}, {} },
        [&](HttpResponse) { answered_on.set_value(std::this_thread::get_id()); });
    // The future blocks until the callback has run, so the comparison always sees the thread that
    // answered.
    EXPECT_NE(id.get(), std::this_thread::get_id());
}
