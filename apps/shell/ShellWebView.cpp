/*
 * Wraps the headless web view so that the browser's frame follows the shell's own copy of each
 * page. Every load, history move and reload ends in shown(), which picks the frame's address and
 * raises `loads` before the change is reported. Delegate calls pass through Forward, which runs
 * shown() and then the controller's delegate, and finally the change notice. Scripts that the
 * controllers evaluate are sent one way to the frame, tagged with the view's id.
 */
#include "shell/ShellWebView.h"

namespace morvane {

ShellWebView::ShellWebView(int id, ShellChannel& channel, FrameUrl frameUrl, std::function<void()> changed)
    : id(id), channel_(channel), frameUrl_(std::move(frameUrl)), changed_(std::move(changed)) {
    // The base view reports to Forward; a controller's setDelegate only sets delegate_, so Forward
    // stays between them.
    HeadlessWebView::setDelegate(&forward_);
    redirectsAsNavigations = true;
    scriptEvaluated = [this](const std::string& script) {
        channel_.send({{"t", "script"}, {"view", this->id}, {"script", script}});
    };
}

void ShellWebView::setDelegate(WebViewDelegate* delegate) {
    delegate_ = delegate;
}

void ShellWebView::Forward::didStartLoad() {
    if (view_.delegate_)
        view_.delegate_->didStartLoad();
}

void ShellWebView::Forward::didFinishLoad() {
    // A web page whose frame address was held back while loading is released here, once the copy
    // has it.
    if (view_.waitingForCopy_)
        view_.shown();
    if (view_.delegate_)
        view_.delegate_->didFinishLoad();
    if (view_.changed_)
        view_.changed_();
}

void ShellWebView::Forward::didFailLoad(int code, const std::string& description) {
    if (view_.waitingForCopy_)
        view_.shown();
    if (view_.delegate_)
        view_.delegate_->didFailLoad(code, description);
    if (view_.changed_)
        view_.changed_();
}

void ShellWebView::shown() {
    const std::string url = currentUrl();
    auto src = frameUrl_ ? frameUrl_(url) : std::nullopt;
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    waitingForCopy_ = web && src && isLoading();
    if (waitingForCopy_)
        return;
    frameSrc = std::move(src);
    outside = frameSrc ? "" : url;
    ++loads;
    if (changed_)
        changed_();
}

void ShellWebView::loadRequest(const std::string& url, bool ignoreCache) {
    // `loads` rising during the base call means shown() already ran via a finished load, so it
    // must not run twice.
    const int before = loads;
    const std::string was = currentUrl();
    HeadlessWebView::loadRequest(url, ignoreCache);
    // A refused navigation (a command, a foreign scheme) leaves the page as it was.
    if (loads == before && (currentUrl() != was || currentUrl() == url))
        shown();
}

void ShellWebView::loadPostRequest(const std::string& url, const std::string& body) {
    const int before = loads;
    HeadlessWebView::loadPostRequest(url, body);
    // A POST is drawn here only when the copy ended at the posted address without shown() having
    // run.
    if (loads == before && currentUrl() == url)
        shown();
}

// Nothing while a load is under way or after the copy has moved elsewhere, so the text always
// belongs to `url`.
std::optional<std::string> ShellWebView::copyOf(const std::string& url) const {
    if (isLoading() || currentUrl() != url)
        return std::nullopt;
    return pageText();
}

// History moves and reloads redraw at once; shown() itself defers a web page that is still
// loading.
void ShellWebView::goBack() {
    HeadlessWebView::goBack();
    shown();
}

void ShellWebView::goForward() {
    HeadlessWebView::goForward();
    shown();
}

void ShellWebView::reload() {
    HeadlessWebView::reload();
    shown();
}

void ShellWebView::pageNavigation(const std::string& url) {
    // A web page (or its redirect, which the frame hands on) never opens a local file or
    // another address that is not a web page; commands ("http://client...") are web-shaped.
    if (isWebAddress(currentUrl()) && !isWebAddress(url)) {
        refuse(url);
        return;
    }
    // With no delegate, Forward allows the load; the navigation then goes through loadRequest as a
    // click would.
    if (!forward_.shouldStartLoad(url, NavigationType::LinkClicked))
        return;
    loadRequest(url, false);
}

nlohmann::json ShellWebView::describe() const {
    return {{"id", id},
            {"src", frameSrc ? nlohmann::json(*frameSrc) : nlohmann::json()},
            {"outside", outside},
            {"loads", loads},
            {"loading", isLoading()}};
}

} // namespace morvane
