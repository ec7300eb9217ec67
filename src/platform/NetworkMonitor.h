#pragma once
#include "platform/RunLoop.h"

#include <functional>

namespace morvane {

class NotificationCenter;

// Watches the network status (0 none, 1 mobile data, 2 Wi-Fi) and posts
// kNetworkStatusChanged, with the new "status" in its user info, whenever it changes. The
// first look after startNotifier() counts as a change, so observers learn the status the
// client starts with. Linux tells no process of route changes without a netlink socket
// of its own, so the status is looked at again every few seconds on the run loop.
class NetworkMonitor {
public:
    static constexpr const char* kChangedNotification = "kNetworkStatusChanged";
    static constexpr int64_t kIntervalMs = 3000;

    NetworkMonitor(RunLoop& loop, NotificationCenter& center, std::function<int()> probe);
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    void startNotifier();
    void stopNotifier();
    // The status of the last look; -1 before the first.
    int currentReachabilityStatus() const { return status_; }

private:
    void look();
    RunLoop& loop_;
    NotificationCenter& center_;
    std::function<int()> probe_;
    int status_ = -1;
    RunLoop::TimerId timer_ = 0;
};

} // namespace morvane
