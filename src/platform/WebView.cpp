#include "platform/WebView.h"

#include "platform/Environment.h"
#include "platform/linux/HeadlessWebView.h"

#include <mutex>

namespace morvane {

namespace {
struct WebViewSlot {
    std::mutex mutex;
    std::function<std::shared_ptr<WebView>()> factory;
    std::string userAgent;
};
WebViewSlot& slot() {
    return env().service<WebViewSlot>();
}
} // namespace

std::shared_ptr<WebView> WebView::make() {
    std::function<std::shared_ptr<WebView>()> factory;
    {
        auto& s = slot();
        std::lock_guard lock(s.mutex);
        factory = s.factory;
    }
    if (factory)
        if (auto view = factory())
            return view;
    return std::make_shared<HeadlessWebView>();
}

void WebView::setFactory(std::function<std::shared_ptr<WebView>()> factory) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    s.factory = std::move(factory);
}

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
