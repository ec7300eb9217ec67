#pragma once
#include <memory>
#include <string>

namespace morvane {

// Opens a URL outside the client (the system browser or the application that owns its
// scheme) and tells whether a URL could be opened at all.
class Launcher {
public:
    virtual ~Launcher() = default;
    // True when the URL was handed over.
    virtual bool openURL(const std::string& url) = 0;
    // True when something on this system takes the URL's scheme.
    virtual bool canOpenURL(const std::string& url) = 0;
};

} // namespace morvane
