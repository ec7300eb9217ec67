/*
 * Decides from a URL's scheme whether the browser can open it, and asks the browser through the
 * shell channel to open only those it can.
 */
#include "shell/WebLauncher.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace morvane {

bool WebLauncher::browserOpens(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::array<const char*, 5> opened{"http", "https", "mailto", "tel", "sms"};
    return std::find(opened.begin(), opened.end(), scheme) != opened.end();
}

bool WebLauncher::openURL(const std::string& url) {
    if (!browserOpens(url))
        return false;
    channel_.send({{"t", "open"}, {"url", url}});
    return true;
}

bool WebLauncher::canOpenURL(const std::string& url) {
    return browserOpens(url);
}

} // namespace morvane
