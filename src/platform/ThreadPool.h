#pragma once
#include "platform/RunLoop.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace morvane {

// A small pool for background work (installs, cache copies, still-image decodes).
// A job's completion is posted back to the run loop, never run on the worker.
class ThreadPool {
public:
    explicit ThreadPool(RunLoop& loop, size_t threads = 2);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void submit(std::function<void()> work);

    // Runs `work` on the pool and then `done(result)` on the run loop.
    template <class R> void submit(std::function<R()> work, std::function<void(R)> done) {
        submit([this, work = std::move(work), done = std::move(done)]() mutable {
            auto shared = std::make_shared<R>(work());
            loop_.post([done = std::move(done), shared]() mutable { done(std::move(*shared)); });
        });
    }

    // Blocks until every submitted job has finished (their completions may still be queued).
    void waitIdle();

private:
    void worker();
    RunLoop& loop_;
    const size_t size_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace morvane
