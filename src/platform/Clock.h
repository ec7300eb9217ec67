#pragma once
#include <chrono>
#include <cstdint>

namespace morvane {

// Milliseconds on a monotonic scale. The run loop schedules timers on it; tests
// replace the steady clock by a manual one so that waits and retries run instantly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
};

class SteadyClock : public Clock {
public:
    int64_t nowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// A clock that only moves when told to.
class ManualClock : public Clock {
public:
    int64_t nowMs() const override { return now_; }
    void set(int64_t ms) { now_ = ms; }
    void advance(int64_t ms) { now_ += ms; }

private:
    int64_t now_ = 0;
};

} // namespace morvane
