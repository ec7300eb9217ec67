/*
 * A pool of worker threads that share one mutex-guarded job queue, a count of idle workers and a
 * list of threads. enqueue either starts another thread or wakes an idle one. It starts a thread
 * when fewer workers are idle than jobs are waiting and fewer than `most_` are running. A worker
 * that waits `idleMs_` without work while more than `resident_` run puts its own list iterator in
 * `ended_` and returns; the next enqueue joins it and erases it from the list.
 */
#include "platform/linux/ElasticThreadPool.h"

#include <algorithm>
#include <chrono>

namespace morvane {

ElasticThreadPool::ElasticThreadPool(size_t resident, size_t most, int idleMs)
    : resident_(std::max<size_t>(resident, 1)), most_(std::max(most, std::max<size_t>(resident, 1))), idleMs_(idleMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < resident_; ++i) {
        // The list entry comes first so the worker can hold a stable iterator to itself; the held
        // lock keeps workers off the list until it is complete.
        auto it = threads_.emplace(threads_.end());
        *it = std::thread([this, it] { work(it); });
    }
}

ElasticThreadPool::~ElasticThreadPool() {
    shutdown();
}

void ElasticThreadPool::enqueue(std::function<void()> fn) {
    // Called before taking the lock because it locks and joins on its own.
    joinEnded();
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
        return;
    jobs_.push_back(std::move(fn));
    const size_t running = threads_.size() - ended_.size();
    // Example: 2 idle workers and now 3 queued jobs, with room under `most_`, starts a thread that
    // will take a job itself, so no wake-up is sent.
    if (idle_ < jobs_.size() && running < most_) {
        auto it = threads_.emplace(threads_.end());
        *it = std::thread([this, it] { work(it); });
        return;
    }
    ready_.notify_one();
}

void ElasticThreadPool::shutdown() {
    std::list<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        ready_.notify_all();
        // Threads are joined outside the lock, since workers need it to drain the remaining jobs
        // and see `stopping_`.
        threads.swap(threads_);
        ended_.clear();
    }
    for (auto& t : threads)
        if (t.joinable())
            t.join();
}

size_t ElasticThreadPool::workers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size() - ended_.size();
}

void ElasticThreadPool::joinEnded() {
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // These workers have returned from work(), so each join finishes at once.
        for (auto it : ended_) {
            done.push_back(std::move(*it));
            threads_.erase(it);
        }
        ended_.clear();
    }
    for (auto& t : done)
        t.join();
}

void ElasticThreadPool::work(std::list<std::thread>::iterator self) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        ++idle_;
        const bool woken =
            ready_.wait_for(lock, std::chrono::milliseconds(idleMs_), [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (!woken) {
            // Idle for long: a worker beyond the resident ones ends (joined by the next enqueue).
            if (threads_.size() - ended_.size() > resident_) {
                ended_.push_back(self);
                return;
            }
            continue;
        }
        // Woken with no job only when stopping; jobs still queued at shutdown are run first.
        if (jobs_.empty())
            return; // stopping, nothing left to run
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // The job runs unlocked so other workers and enqueue are not held up.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace morvane
