/*
 * Listens to the service's event stream: Parser cuts the received bytes into events, and listen
 * keeps reconnecting with backoffMs pauses. Each event newer than the id kept under kLastEventKey
 * is stored as a message, its id is kept, and it is handed to the caller. Preferences and the
 * store are touched only through the StoreRunner, which runs on the caller's thread when none is
 * given.
 */
#include "services/PushStream.h"

#include "platform/Environment.h"
#include "platform/Text.h"
#include "services/DeviceToken.h"

#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace morvane {

// A line may be split across calls, so line_ keeps its start until the next newline arrives.
std::vector<PushStream::Event> PushStream::Parser::feed(const std::string& bytes) {
    std::vector<Event> out;
    for (char c : bytes) {
        if (c != '\n') {
            line_ += c;
            continue;
        }
        if (!line_.empty() && line_.back() == '\r')
            line_.pop_back();
        if (line_.empty()) {
            // A blank line ends an event, which is sent only if it had a data line. The id carries
            // over to the next event, as the stream format asks.
            if (hasData_)
                out.push_back(current_);
            current_ = Event{current_.id, ""};
            hasData_ = false;
        } else if (line_[0] != ':') {
            const size_t colon = line_.find(':');
            const std::string name = line_.substr(0, colon);
            // A field without a colon gets an empty value, and one space after the colon is
            // dropped.
            std::string value = colon == std::string::npos ? "" : line_.substr(colon + 1);
            if (!value.empty() && value[0] == ' ')
                value.erase(0, 1);
            if (name == "data") {
                // Several data lines are joined with "\n": "data: a" then "data: b" give "a\nb".
                current_.data += (hasData_ ? "\n" : "") + value;
                hasData_ = true;
            } else if (name == "id" && !value.empty() && value.size() < 19 &&
                       std::all_of(value.begin(), value.end(), [](char d) { return d >= '0' && d <= '9'; })) {
                current_.id = std::stoll(value);
            }
        }
        line_.clear();
    }
    return out;
}

int PushStream::backoffMs(int failures) {
    if (failures <= 0)
        return 0;
    // The shift stops at 5. Failures 1, 2 and 3 give 1000, 2000 and 4000 ms, and 6 or more give
    // 32000, capped to 30000.
    return std::min(30000, 1000 << std::min(failures - 1, 5));
}

void PushStream::listen(const std::string& token, const std::atomic<bool>& stop,
                        const std::function<bool(const Event&, int64_t)>& onEvent,
                        const std::function<void(const std::string&)>& onState, const StoreRunner& run) {
    const StoreRunner inPlace = [](const std::function<void()>& work) {
        work();
        return true;
    };
    const StoreRunner& where = run ? run : inPlace;
    Preferences& prefs = env().preferences();
    const std::string base = env().settings().serviceBase();
    int failures = 0;
    bool done = false;
    while (!stop && !done) {
        httplib::Client client(base);
        client.set_connection_timeout(10);
        client.set_tcp_nodelay(true);
        // The service sends a comment every 15 seconds; a longer silence is a dead connection.
        client.set_read_timeout(40);
        int64_t last = 0;
        // The resume point is read again at each attempt, so a reconnect asks only for events
        // after the last one stored.
        if (!where([&] { last = prefs.getInt(kLastEventKey, 0); }))
            break;
        httplib::Headers headers;
        if (last > 0)
            headers.emplace("Last-Event-ID", std::to_string(last));
        Parser parser;
        bool connected = false;
        auto result = client.Get(
            std::string(kPath) + "?deviceToken=" + text::encodeURL(token), headers,
            [&](const httplib::Response& response) {
                connected = response.status == 200;
                if (connected) {
                    // A 200 reply resets the count, so a stream that worked and then dropped waits
                    // only one second before the next try.
                    failures = 0;
                    if (onState)
                        onState("connected");
                }
                return connected && !stop;
            },
            [&](const char* data, size_t length) {
                for (const Event& e : parser.feed(std::string(data, length))) {
                    bool more = true;
                    const bool ran = where([&] {
                        // An event already stored (sent again after a reconnect) is skipped.
                        if (e.id <= prefs.getInt(kLastEventKey, 0))
                            return;
                        // The message is stored before its id is kept, and onEvent runs last.
                        const int64_t id = DeviceToken::saveMsg(e.data);
                        prefs.set(kLastEventKey, e.id);
                        prefs.synchronize();
                        more = !onEvent || onEvent(e, id);
                    });
                    // A store that could not run, or a handler returning false, ends listening for
                    // good, not just this connection.
                    if (!ran || !more) {
                        done = true;
                        return false;
                    }
                }
                return !stop.load();
            });
        if (stop || done)
            break;
        ++failures;
        if (onState)
            onState(result ? "the stream ended (status " + std::to_string(result->status) + ")"
                           : "the stream failed: " + httplib::to_string(result.error()));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(backoffMs(failures));
        // Sleeps in 50 ms steps, so a stop during the pause is noticed within about that time.
        while (!stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace morvane
