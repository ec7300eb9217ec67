/*
 * Builds the application user agent by appending the client version to a new platform web view's
 * agent, and registers it for every view.
 */
#include "bridge/UserAgent.h"
#include "platform/Environment.h"

#include "platform/WebView.h"
#include "services/ClientVersion.h"

namespace morvane {

std::string UserAgent::format(const std::string& platformAgent) {
    return platformAgent + " MorvaneQR/" + kAppVersion;
}

void UserAgent::registerUserAgent() {
    WebView::setApplicationUserAgent(format(env().makeWebView()->platformUserAgent()));
}

} // namespace morvane
