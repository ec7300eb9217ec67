/*
 * A lazily started worker pool. submit queues a job and starts every worker on its first call.
 * Workers take jobs in order under one mutex, and busy_ counts running jobs so waitIdle can wait
 * for an empty queue with none in progress.
 */
#include "platform/ThreadPool.h"

namespace morvane {

// A count of zero still gives one worker.
ThreadPool::ThreadPool(RunLoop& loop, size_t threads) : loop_(loop), size_(threads == 0 ? 1 : threads) {}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void ThreadPool::submit(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(work));
        // The workers start with the first job: most commands never use the pool.
        while (threads_.size() < size_)
            threads_.emplace_back([this] { worker(); });
    }
    cv_.notify_one();
}

void ThreadPool::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

void ThreadPool::worker() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // Once stopping, a worker keeps taking jobs until the queue is empty, so the
            // destructor runs every queued job before it joins the threads.
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
        }
        job();
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        idle_.notify_all();
    }
}

} // namespace morvane
