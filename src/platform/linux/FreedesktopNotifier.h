#pragma once
#include "platform/Notifier.h"

#include <string>

namespace morvane {

// Notifications through the desktop's notification service: the method Notify of
// org.freedesktop.Notifications on the session bus (GDBus). Where there is no session
// bus (a server, a terminal over ssh, CI) nothing is shown and nothing fails.
class FreedesktopNotifier : public Notifier {
public:
    // `busAddress` names the session bus to use; empty: the session's own
    // (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that socket exists).
    explicit FreedesktopNotifier(std::string busAddress = {}) : busAddress_(std::move(busAddress)) {}

    bool notify(const std::string& title, const std::string& body) override;

    // The session bus address of this process; "" when it has none.
    static std::string sessionBusAddress();

    static constexpr const char* kAppName = "MorvaneQR";
    // How long a call to the notification service may take.
    static constexpr int kTimeoutMs = 2000;

private:
    std::string busAddress_;
};

} // namespace morvane
