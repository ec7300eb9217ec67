/*
 * Tests a run loop driven by a manual clock, where delayed tasks run only as the clock is
 * advanced. Also tests a thread pool whose completion callbacks run on the loop's thread.
 */
#include "platform/RunLoop.h"
#include "platform/ThreadPool.h"

#include <gtest/gtest.h>

using namespace morvane;

TEST(RunLoop, TimersRunInOrderWithTheManualClock) {
    auto clock = std::make_shared<ManualClock>();
    RunLoop loop(clock);
    std::vector<std::string> seen;
    loop.postDelayed(30000, [&] { seen.push_back("retry"); });
    loop.postDelayed(1000, [&] {
        seen.push_back("poll");
        // This task is posted while the clock reads 1000, so it falls due at 2000 and still runs
        // within the same advance.
        loop.postDelayed(1000, [&] { seen.push_back("poll2"); });
    });
    auto cancelled = loop.postDelayed(500, [&] { seen.push_back("never"); });
    // The cancelled timer never runs and is not counted by pending at the end.
    loop.cancel(cancelled);
    loop.post([&] { seen.push_back("now"); });
    loop.runUntilIdle();
    EXPECT_EQ(seen, std::vector<std::string>{"now"});
    loop.advance(2000);
    EXPECT_EQ(seen, (std::vector<std::string>{"now", "poll", "poll2"}));
    loop.advance(28000);
    EXPECT_EQ(seen.back(), "retry");
    EXPECT_EQ(clock->nowMs(), 30000);
    EXPECT_EQ(loop.pending(), 0u);
}

TEST(ThreadPool, CompletionsComeBackOnTheLoop) {
    RunLoop loop;
    ThreadPool pool(loop, 2);
    const auto mainThread = std::this_thread::get_id();
    int sum = 0;
    for (int i = 1; i <= 10; ++i)
        pool.submit<int>([i] { return i * i; },
                         [&](int v) {
                             EXPECT_EQ(std::this_thread::get_id(), mainThread);
                             sum += v;
                         });
    pool.waitIdle();
    loop.runUntilIdle();
    // 1 + 4 + ... + 100 is 385. Completions only run when the loop is drained after the pool has
    // gone idle.
    EXPECT_EQ(sum, 385);
}
