#include "bridge/HandleBrowser.h"
#include "platform/Environment.h"

#include "bridge/Url.h"
#include "platform/Launcher.h"

namespace morvane {

std::string HandleBrowser::addressFor(const std::string& content) {
    std::string text = content;
    if (!url::isWellFormed(text) && url::containsChinese(text))
        text = url::escape(text);
    if (url::scheme(text).empty())
        text = "http://" + text;
    // A content that still is no URL gives no address and nothing opens.
    return url::isWellFormed(text) ? text : "";
}

void HandleBrowser::performActionWithController(HostController* host, bool) {
    setHost(host);
    const std::string address = addressFor(content);
    if (!address.empty())
        env().launcher().openURL(address);
}

} // namespace morvane
