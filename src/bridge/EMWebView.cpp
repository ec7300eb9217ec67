/*
 * Wraps a platform web view as its delegate and forwards its load events to the host controller
 * through a weak Ref. shouldStartLoad checks a fixed order of rules to decide whether each
 * navigation loads, goes to the client command dispatcher, or is handed to the system launcher.
 * The toolbar, loading indicator and page menu state are updated around each load.
 */
#include "bridge/EMWebView.h"

#include "bridge/HandleAct.h"
#include "bridge/Url.h"
#include "bridge/WebViewAction.h"
#include "platform/Environment.h"
#include "platform/Launcher.h"
#include "platform/Text.h"

#include <algorithm>

namespace morvane {

EMWebView::EMWebView() : view_(env().makeWebView()) {
    view_->setDelegate(this);
}

EMWebView::~EMWebView() {
    view_->setDelegate(nullptr);
}

void EMWebView::setaDelegate(HostController* host) {
    // A null host stores an empty Ref, so every later host lookup yields null and the host is
    // skipped.
    delegate_ = host ? host->ref() : HostController::Ref();
}

void EMWebView::setToolbarHidden(bool hidden, bool) {
    toolbarHidden_ = hidden;
}

bool EMWebView::shouldStartLoad(const std::string& url, NavigationType type) {
    auto host = aDelegate();
    // Without a host, or if the host does not offer ShouldStartLoad, the load is allowed.
    auto askHost = [&](bool isFile) {
        if (host && host->offers(HostController::Operation::ShouldStartLoad))
            return host->webViewShouldStartLoad(url, type, isFile);
        return true;
    };
    if (url::isFileURL(url))
        return askHost(true);
    if (url.empty()) {
        env().launcher().openURL(url);
        return false;
    }
    // The store prefix comes from settings; when it is empty this rule is skipped.
    const std::string store = env().settings().get("appStorePrefix");
    if (!store.empty() && url.rfind(store, 0) == 0) {
        env().launcher().openURL(url);
        return false;
    }
    if (url.rfind("http://client", 0) == 0) {
        WebViewAction(host).doAction(url);
        return false;
    }
    const std::string scheme = url::scheme(url);
    if (std::find(schemas.begin(), schemas.end(), scheme) == schemas.end()) {
        env().launcher().openURL(url);
        return false;
    }
    const std::string ext = url::pathExtension(url);
    if (!ext.empty() && std::find(exts.begin(), exts.end(), ext) != exts.end()) {
        env().launcher().openURL(url);
        return false;
    }
    return askHost(false);
}

void EMWebView::didStartLoad() {
    hudVisible_ = true;
    if (auto host = aDelegate())
        host->webViewDidStartLoad();
}

// After a load ends, success or failure, the indicator hides and the back and forward tints follow
// what the view can do now.
void EMWebView::loadEnded() {
    hudVisible_ = false;
    backTinted_ = view_->canGoBack();
    forwardTinted_ = view_->canGoForward();
}

void EMWebView::didFinishLoad() {
    loadEnded();
    if (auto host = aDelegate())
        host->webViewDidFinishLoad();
}

void EMWebView::didFailLoad(int code, const std::string& description) {
    loadEnded();
    if (auto host = aDelegate())
        host->webViewDidFailLoad(code, description);
}

void EMWebView::backClick() {
    if (view_->canGoBack())
        view_->goBack();
}

void EMWebView::forwardClick() {
    if (view_->canGoForward())
        view_->goForward();
}

void EMWebView::refreshClick() {
    view_->reload();
}

void EMWebView::openUrl() {
    HostController::Ref weakHost = delegate_;
    // The view may be gone when the menu answers; only the host and the address it had
    // are needed then, and the page address is read now.
    const std::string href = view_->evaluate("document.location.href");
    const std::string current = view_->currentUrl();
    // Index 1 builds a QR code from the escaped page address, 2 shares, and 3 opens the earlier
    // captured address in the launcher; any other index does nothing.
    env().ui().actionSheet("", "取消", {"生成二维码", "分享", "Safari打开"}, [weakHost, href, current](int index) {
        HostController* host = weakHost.get();
        if (index == 1) {
            if (auto qrcode = HandleAct::handlerFor("qrcode")) {
                qrcode->query = "type=http&content=" + url::escape(text::htmlEscapedString(href));
                // The host may be null here if it is gone; it is still passed on to the handler.
                qrcode->performActionWithController(host, true);
            }
        } else if (index == 2) {
            if (auto share = HandleAct::handlerFor("share")) {
                share->content = "?act=send";
                share->query = "act=send";
                share->performActionWithController(host, true);
            }
        } else if (index == 3) {
            env().launcher().openURL(current);
        }
    });
}

} // namespace morvane
