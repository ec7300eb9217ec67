#pragma once
#include <memory>
#include <string>

namespace morvane {

// Desktop notifications: a short title and text shown by the desktop outside the client,
// for a pushed message that arrives while the client runs.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows the notification; false when none was shown (no desktop session, or the
    // desktop refused). Never an error the caller must handle: a client without a desktop
    // simply has no notifications.
    virtual bool notify(const std::string& title, const std::string& body) = 0;
};

} // namespace morvane
