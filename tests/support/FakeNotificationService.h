#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace morvane::test {

// A private session bus (dbus-daemon) with a desktop notification service on it that
// records every Notify call instead of showing it. running() is false where dbus-daemon
// is not installed.
class FakeNotificationService {
public:
    struct Shown {
        std::string app, summary, body;
    };

    // `markup`: the service reads markup in the text ("body-markup" among its capabilities).
    explicit FakeNotificationService(bool markup = false);
    ~FakeNotificationService();
    FakeNotificationService(const FakeNotificationService&) = delete;
    FakeNotificationService& operator=(const FakeNotificationService&) = delete;

    bool running() const { return ready_; }
    // Whether dbus-daemon is on this machine (a test without it is skipped; any other
    // start-up failure is a failure, and `failure` says what it was).
    static bool daemonInstalled();
    std::string failure() const;
    // The bus address, as DBUS_SESSION_BUS_ADDRESS would hold it.
    const std::string& address() const { return address_; }
    // The notifications so far, once `count` have arrived or `timeoutMs` passed.
    std::vector<Shown> waitFor(size_t count, int timeoutMs);

    // Called by the bus thread.
    void record(Shown shown);
    bool markup() const { return markup_; }

private:
    void serve();
    pid_t daemon_ = -1;
    std::string address_;
    bool ready_ = false;
    std::thread thread_;
    void* loop_ = nullptr; // GMainLoop
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Shown> shown_;
    bool started_ = false;
    std::string failure_;
    bool markup_ = false;
};

} // namespace morvane::test
