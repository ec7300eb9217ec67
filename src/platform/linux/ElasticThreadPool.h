#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace morvane {

// The worker threads of an HTTP server whose connections may each hold a worker for a
// long time (event streams): `resident` workers are always there, and whenever a
// connection arrives while every worker is busy another starts, up to `most` in all, so a
// held connection never keeps an ordinary request waiting until the limit is reached.
// A worker beyond the resident ones ends after `idleMs` without work.
class ElasticThreadPool : public httplib::TaskQueue {
public:
    ElasticThreadPool(size_t resident, size_t most, int idleMs = 10000);
    ~ElasticThreadPool() override;

    void enqueue(std::function<void()> fn) override;
    // Runs the queued work, then ends every worker; returns when all have ended.
    void shutdown() override;

    // Workers running now (for tests and figures).
    size_t workers();

private:
    void work(std::list<std::thread>::iterator self);
    void joinEnded();

    const size_t resident_;
    const size_t most_;
    const int idleMs_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::list<std::thread> threads_;
    std::vector<std::list<std::thread>::iterator> ended_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace morvane
