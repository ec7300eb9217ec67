#pragma once
#include <string>

namespace morvane {

// The user agent every embedded web view sends: the platform view's own agent followed
// by " MorvaneQR/" and the client version.
class UserAgent {
public:
    static std::string format(const std::string& platformAgent);
    // Registers the agent for the views the application makes (done once at start-up).
    static void registerUserAgent();
};

} // namespace morvane
