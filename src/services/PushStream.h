#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvane {

// The service's push stream for this installation's token: a Server-Sent Events stream
// kept open, reconnected with a growing pause after a failure, resuming after the last
// event received, so a text that arrives once is stored once.
class PushStream {
public:
    // One event of the stream.
    struct Event {
        int64_t id = 0;
        std::string data;
    };

    // Reads the event-stream format a piece at a time: "id:" and "data:" fields, events
    // ended by a blank line, comment lines (":") ignored.
    class Parser {
    public:
        std::vector<Event> feed(const std::string& bytes);

    private:
        std::string line_;
        Event current_;
        bool hasData_ = false;
    };

    static constexpr const char* kPath = "/loganal/messagepush/stream";
    // The preferences key of the last event id stored.
    static constexpr const char* kLastEventKey = "pushLastEventId";

    // The pause before reconnect attempt `failures` (1, 2, 4... seconds, at most 30).
    static int backoffMs(int failures);

    // Runs a piece of work where the store and the preferences live and returns once it
    // ran; false when it could not run (the client is ending), which ends the listening.
    using StoreRunner = std::function<bool(const std::function<void()>& work)>;

    // Keeps the stream open until `stop` is set or `onEvent` returns false. Each new event
    // (id above the last one stored) is stored as a message and given to `onEvent`;
    // `onState` hears "connected" and the reason of each failure. Blocks the caller; the
    // events are stored, and `onEvent` runs, through `run` (on the caller's thread when
    // it is empty).
    static void listen(const std::string& token, const std::atomic<bool>& stop,
                       const std::function<bool(const Event&, int64_t messageId)>& onEvent,
                       const std::function<void(const std::string&)>& onState, const StoreRunner& run = nullptr);
};

} // namespace morvane
