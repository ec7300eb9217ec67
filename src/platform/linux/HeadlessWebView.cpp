#include "platform/linux/HeadlessWebView.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace morvane {

std::string HeadlessWebView::titleOf(const std::string& html) {
    auto m = Regex::firstMatch("(?s)<title[^>]*>(.*?)</title>", html);
    if (!m)
        return "";
    return text::trimWhitespace(text::htmlUnescapedString(m->groups[1]));
}

std::string HeadlessWebView::filePath(const std::string& fileUrl) {
    std::string rest = fileUrl.substr(std::string("file://").size());
    if (auto cut = rest.find_first_of("?#"); cut != std::string::npos)
        rest.erase(cut);
    return text::percentDecode(rest).value_or(rest);
}

std::string HeadlessWebView::currentUrl() const {
    return index_ >= 0 && index_ < int(history_.size()) ? history_[size_t(index_)] : "";
}

void HeadlessWebView::loadRequest(const std::string& url, bool) {
    start(url, NavigationType::Other, true);
}

void HeadlessWebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    unsigned gen = ++generation_;
    loading_ = true;
    history_.resize(size_t(index_ + 1));
    history_.push_back(baseUrl);
    index_ = int(history_.size()) - 1;
    std::weak_ptr<HeadlessWebView> weak = weak_from_this();
    env().loop().post([weak, gen, html] {
        if (auto self = weak.lock()) {
            if (self->delegate_)
                self->delegate_->didStartLoad();
            self->finished(gen, html);
        }
    });
}

void HeadlessWebView::loadPostRequest(const std::string& url, const std::string& body) {
    start(url, NavigationType::FormSubmitted, true, body);
}

void HeadlessWebView::start(const std::string& url, NavigationType type, bool record,
                            std::optional<std::string> postBody) {
    if (delegate_ && !delegate_->shouldStartLoad(url, type))
        return;
    if (record) {
        history_.resize(size_t(index_ + 1));
        history_.push_back(url);
        index_ = int(history_.size()) - 1;
    }
    unsigned gen = ++generation_;
    loading_ = true;
    std::weak_ptr<HeadlessWebView> weak = weak_from_this();
    env().loop().post([weak, gen, url, postBody = std::move(postBody)] {
        auto self = weak.lock();
        if (!self || gen != self->generation_)
            return;
        if (self->delegate_)
            self->delegate_->didStartLoad();
        if (url.rfind("file://", 0) == 0) {
            if (auto html = readFile(filePath(url)))
                self->finished(gen, *html);
            else
                self->failed(gen, -1100, "The requested file does not exist.");
            return;
        }
        if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
            HttpRequest request;
            request.url = url;
            if (postBody) {
                request.method = "POST";
                request.body = *postBody;
                request.contentType = "application/x-www-form-urlencoded";
            }
            std::string agent = WebView::applicationUserAgent();
            request.headers["User-Agent"] = agent.empty() ? self->platformUserAgent() : agent;
            env().http().send(request, [weak, gen](HttpResponse response) {
                if (auto s = weak.lock()) {
                    if (response.ok())
                        s->finished(gen, response.body);
                    else if (response.status == 0)
                        s->failed(gen, -1004,
                                  response.error.empty() ? "Could not connect to the server." : response.error);
                    else
                        s->failed(gen, -1011, "HTTP status " + std::to_string(response.status));
                }
            });
            return;
        }
        self->failed(gen, -1002, "unsupported URL");
    });
}

void HeadlessWebView::finished(unsigned generation, const std::string& html) {
    if (generation != generation_)
        return;
    html_ = html;
    loading_ = false;
    if (delegate_)
        delegate_->didFinishLoad();
}

void HeadlessWebView::failed(unsigned generation, int code, const std::string& description) {
    if (generation != generation_)
        return;
    loading_ = false;
    if (delegate_)
        delegate_->didFailLoad(code, description);
}

std::string HeadlessWebView::evaluate(const std::string& script) {
    if (script == "document.title")
        return titleOf(html_);
    if (script == "document.location.href" || script == "window.location.href")
        return currentUrl();
    if (script == "document.UIWebViewDocumentIsReady;")
        return loading_ ? "" : "true";
    if (script == "document.readyState")
        return loading_ ? "loading" : "complete";
    if (scriptEvaluated)
        scriptEvaluated(script);
    return "";
}

void HeadlessWebView::goBack() {
    if (!canGoBack())
        return;
    --index_;
    start(history_[size_t(index_)], NavigationType::BackForward, false);
}

void HeadlessWebView::goForward() {
    if (!canGoForward())
        return;
    ++index_;
    start(history_[size_t(index_)], NavigationType::BackForward, false);
}

void HeadlessWebView::reload() {
    if (index_ >= 0)
        start(history_[size_t(index_)], NavigationType::Reload, false);
}

} // namespace morvane
