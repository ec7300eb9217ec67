/*
 * Keeps a bounded, numbered queue of JSON event lines under one mutex. send appends and trims to
 * the backlog, waitAfter blocks on the condition variable until a newer event arrives or the
 * channel closes, and close wakes every waiter.
 */
#include "shell/ShellChannel.h"

#include <chrono>

namespace morvane {

void ShellChannel::send(const nlohmann::json& event) {
    {
        std::lock_guard lock(mutex_);
        // Text that is not UTF-8 (a scanned byte string) is replaced, never thrown on.
        events_.push_back({nextId_++, event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
        // With a backlog of 1000, the 1001st event drops the oldest one, so a reader that is far
        // behind silently misses the dropped ids.
        while (events_.size() > backlog_)
            events_.pop_front();
    }
    cv_.notify_all();
}

std::vector<ShellChannel::Event> ShellChannel::waitAfter(uint64_t after, int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Checking only the back suffices because ids only grow, so any newer event makes the last one
    // newer too.
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                 [&] { return closed_ || (!events_.empty() && events_.back().id > after); });
    std::vector<Event> out;
    if (closed_)
        return out;
    for (const auto& e : events_)
        if (e.id > after)
            out.push_back(e);
    return out;
}

uint64_t ShellChannel::lastId() const {
    std::lock_guard lock(mutex_);
    // This is 0 before any event is sent, because nextId_ starts at 1.
    return nextId_ - 1;
}

void ShellChannel::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    cv_.notify_all();
}

bool ShellChannel::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

} // namespace morvane
