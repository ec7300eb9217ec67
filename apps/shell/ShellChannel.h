#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane {

// The controller-to-browser half of the shell's live channel: numbered events queued by
// the run loop and read by the server's event-stream threads. A reader that reconnects
// with the number of the last event it saw gets what followed, as far as the backlog
// still holds it. Every member may be called from any thread.
class ShellChannel {
public:
    struct Event {
        uint64_t id = 0;
        std::string data; // one line of JSON
    };

    explicit ShellChannel(size_t backlog = 1000) : backlog_(backlog) {}

    // Queues an event and wakes the readers.
    void send(const nlohmann::json& event);
    // The events after `after`, waiting up to `timeoutMs` for one to come; empty when none
    // came in time or the channel closed.
    std::vector<Event> waitAfter(uint64_t after, int timeoutMs);
    uint64_t lastId() const;
    // Wakes every reader for good (the server is stopping).
    void close();
    bool closed() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Event> events_;
    size_t backlog_;
    uint64_t nextId_ = 1;
    bool closed_ = false;
};

} // namespace morvane
