/*
 * A single-threaded task queue with delayed timers, guarded by one mutex that any thread may take
 * to post or cancel. Immediate tasks wait in a FIFO deque. Timers sit in a multimap ordered by
 * (due time, id), and a second map from id back to that key lets them be cancelled. runOne takes
 * one ready task under the lock and runs it outside the lock. runUntilIdle, advance and runUntil
 * are all built on runOne.
 */
#include "platform/RunLoop.h"

#include <chrono>

namespace morvane {

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    cv_.notify_all();
}

RunLoop::TimerId RunLoop::postDelayed(int64_t delayMs, Task task) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // The id is the second half of the key, so timers due at the same millisecond run in the
        // order they were posted. A negative delay counts as zero.
        auto key = std::make_pair(clock_->nowMs() + (delayMs < 0 ? 0 : delayMs), id);
        timers_.emplace(key, std::move(task));
        timerKeys_[id] = key;
    }
    cv_.notify_all();
    return id;
}

void RunLoop::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    auto it = timerKeys_.find(id);
    // Cancelling an id that already ran or was already cancelled does nothing, because runOne
    // erases the id's entry before running the task.
    if (it == timerKeys_.end())
        return;
    timers_.erase(it->second);
    timerKeys_.erase(it);
}

bool RunLoop::runOne() {
    Task task;
    {
        std::lock_guard lock(mutex_);
        // Posted tasks take priority over due timers. A timer runs only once the queue is empty.
        if (!queue_.empty()) {
            task = std::move(queue_.front());
            queue_.pop_front();
        } else if (!timers_.empty() && timers_.begin()->first.first <= clock_->nowMs()) {
            auto it = timers_.begin();
            task = std::move(it->second);
            timerKeys_.erase(it->first.second);
            timers_.erase(it);
        } else {
            return false;
        }
    }
    // The task runs without the lock, so it may post, post delayed work or cancel without
    // deadlock.
    task();
    return true;
}

size_t RunLoop::runUntilIdle() {
    size_t count = 0;
    while (runOne())
        ++count;
    return count;
}

void RunLoop::advance(int64_t ms) {
    // With any other clock, advance does nothing and runs nothing.
    auto* manual = dynamic_cast<ManualClock*>(clock_.get());
    if (!manual)
        return;
    const int64_t target = manual->nowMs() + ms;
    runUntilIdle();
    for (;;) {
        int64_t next;
        {
            std::lock_guard lock(mutex_);
            if (timers_.empty() || timers_.begin()->first.first > target)
                break;
            next = timers_.begin()->first.first;
        }
        // The clock stops at each due time in turn, so every timer sees its own due time. Timers
        // posted by tasks inside the window also run. For example, advance(100) from 0 with timers
        // at 30 and 70 sets the clock to 30, then 70, then 100.
        if (next > manual->nowMs())
            manual->set(next);
        runUntilIdle();
    }
    manual->set(target);
    runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& pred, int64_t timeoutMs) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    {
        std::lock_guard lock(mutex_);
        // Clearing the flag here means a stop() made before this call does not end it.
        stopped_ = false;
    }
    for (;;) {
        while (runOne()) {
            if (pred && pred())
                return true;
        }
        if (pred && pred())
            return true;
        std::unique_lock lock(mutex_);
        if (stopped_)
            return true;
        if (steady_clock::now() >= deadline)
            return false;
        auto wait = deadline - steady_clock::now();
        if (!timers_.empty()) {
            // A timer that is already overdue gives a negative wait, so the loop goes straight
            // back to runOne.
            auto due = milliseconds(timers_.begin()->first.first - clock_->nowMs());
            if (due < wait)
                wait = due;
        }
        if (wait > steady_clock::duration::zero())
            cv_.wait_for(lock, wait, [this] {
                return stopped_ || !queue_.empty() ||
                       (!timers_.empty() && timers_.begin()->first.first <= clock_->nowMs());
            });
    }
}

void RunLoop::run() {
    // 2^50 ms is tens of thousands of years, so only stop() ends this call.
    runUntil(nullptr, int64_t(1) << 50);
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    cv_.notify_all();
}

size_t RunLoop::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + timers_.size();
}

} // namespace morvane
