/*
 * Polls the probe on the run loop and posts a notification whenever the status differs from the
 * previous look; startNotifier() looks at once, and each look schedules the next until
 * stopNotifier() cancels it.
 */
#include "platform/NetworkMonitor.h"

#include "platform/NotificationCenter.h"

namespace morvane {

NetworkMonitor::NetworkMonitor(RunLoop& loop, NotificationCenter& center, std::function<int()> probe)
    : loop_(loop), center_(center), probe_(std::move(probe)) {}

NetworkMonitor::~NetworkMonitor() {
    stopNotifier();
}

void NetworkMonitor::startNotifier() {
    if (timer_ == 0)
        look();
}

void NetworkMonitor::stopNotifier() {
    if (timer_ != 0)
        loop_.cancel(timer_);
    timer_ = 0;
}

void NetworkMonitor::look() {
    const int status = probe_();
    // Scheduled before posting, so an observer calling stopNotifier() during postNow cancels this
    // timer.
    timer_ = loop_.postDelayed(kIntervalMs, [this] { look(); });
    if (status == status_)
        return;
    status_ = status;
    center_.postNow(kChangedNotification, {{"status", status}});
}

} // namespace morvane
