/*
 * Keeps the application user agent in a WebViewSlot service of the environment; both accessors
 * take its mutex, so reads and writes from different threads do not race.
 */
#include "platform/WebView.h"

#include "platform/Environment.h"

#include <mutex>

namespace morvane {

namespace {
struct WebViewSlot {
    std::mutex mutex;
    std::string userAgent;
};
WebViewSlot& slot() {
    return env().service<WebViewSlot>();
}
} // namespace

std::string WebView::applicationUserAgent() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    return s.userAgent;
}

void WebView::setApplicationUserAgent(const std::string& agent) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    s.userAgent = agent;
}

} // namespace morvane
