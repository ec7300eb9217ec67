#pragma once
#include "platform/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace morvane {

// The client's main thread: a single-threaded executor. Work is posted for the next
// turn or after a delay; any thread may post, only the loop's thread runs the work.
// With a ManualClock, tests drive it with runUntilIdle() and advance() and nothing
// ever sleeps for real.
class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;

    explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());

    void post(Task task);
    TimerId postDelayed(int64_t delayMs, Task task);
    void cancel(TimerId id);

    const Clock& clock() const { return *clock_; }

    // Runs posted work and due timers until nothing is ready; returns how many tasks ran.
    size_t runUntilIdle();
    // Manual clock only: moves time forward step by step, running each timer when due.
    void advance(int64_t ms);
    // Runs until stop() or until `pred` holds (checked after every task); real time.
    // Returns false when the deadline (ms from now, real clock) passed first.
    bool runUntil(const std::function<bool()>& pred, int64_t timeoutMs);
    void run();
    void stop();

    // Number of queued tasks and timers (tests use it to see that work is pending).
    size_t pending() const;

private:
    bool runOne();
    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> queue_;
    std::multimap<std::pair<int64_t, TimerId>, Task> timers_;
    std::map<TimerId, std::pair<int64_t, TimerId>> timerKeys_;
    TimerId nextId_ = 1;
    bool stopped_ = false;
};

} // namespace morvane
