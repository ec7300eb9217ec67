/*
 * Each load bumps `generation_` and carries that number through posted tasks and HTTP replies.
 * finished, failed and redirected drop any result whose number is no longer current, so a newer
 * load, stopLoading or a step back silences an older load. History is a list of addresses with
 * `index_` at the current one, and a recorded load drops the entries after it. start asks the
 * delegate, records the address, then posts the work: file addresses are read from disk, http(s)
 * addresses go through fetch, and anything else fails. A redirect reply goes to redirected, which
 * resolves it, checks it and fetches again under the same generation.
 */
#include "platform/linux/HeadlessWebView.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace morvane {

std::string HeadlessWebView::titleOf(const std::string& html) {
    // (?s) lets the title span lines, and the lazy group stops at the first </title>.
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
    // "" before anything has been loaded.
    return index_ >= 0 && index_ < int(history_.size()) ? history_[size_t(index_)] : "";
}

void HeadlessWebView::loadRequest(const std::string& url, bool) {
    start(url, NavigationType::Other, true);
}

void HeadlessWebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    // Unlike start, this does not ask the delegate; the given HTML is delivered through the run
    // loop as if it were loaded.
    unsigned gen = ++generation_;
    loading_ = true;
    // Drops forward history; with `index_` at -1 the history is emptied first.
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
    // A refused address leaves history and generation untouched, so a load already under way
    // continues.
    if (delegate_ && !delegate_->shouldStartLoad(url, type))
        return;
    if (record) {
        history_.resize(size_t(index_ + 1));
        history_.push_back(url);
        index_ = int(history_.size()) - 1;
    }
    // From here, every pending callback of an earlier load is stale.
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
            self->fetch(gen, url, postBody, 0);
            return;
        }
        self->failed(gen, -1002, "unsupported URL");
    });
}

void HeadlessWebView::fetch(unsigned gen, const std::string& url, std::optional<std::string> postBody, int hops) {
    HttpRequest request;
    request.url = url;
    // With redirects left to the view, 3xx replies reach the callback below instead of being
    // followed by the HTTP layer.
    request.followRedirects = !redirectsAsNavigations;
    if (postBody) {
        request.method = "POST";
        request.body = *postBody;
        request.contentType = "application/x-www-form-urlencoded";
    }
    std::string agent = WebView::applicationUserAgent();
    request.headers["User-Agent"] = agent.empty() ? platformUserAgent() : agent;
    std::weak_ptr<HeadlessWebView> weak = weak_from_this();
    env().http().send(request, [weak, gen, url, postBody, hops](HttpResponse response) {
        auto s = weak.lock();
        if (!s)
            return;
        auto location = response.headers.find("Location");
        // A 3xx reply without Location is not a redirect here and falls through to the checks
        // below.
        if (response.status >= 300 && response.status < 400 && location != response.headers.end())
            s->redirected(gen, url, location->second, postBody, response.status, hops);
        else if (response.ok())
            s->finished(gen, response.body);
        else if (response.status == 0)
            s->failed(gen, -1004, response.error.empty() ? "Could not connect to the server." : response.error);
        else
            s->failed(gen, -1011, "HTTP status " + std::to_string(response.status));
    });
}

std::string HeadlessWebView::resolveAddress(const std::string& base, const std::string& location) {
    if (Regex::firstMatch("^[A-Za-z][A-Za-z0-9+.-]*:", location))
        return location;
    // Group 1 is the scheme with its colon, group 2 is "//authority" (possibly empty), and group 3
    // is the path without query or fragment.
    auto origin = Regex::firstMatch("^([A-Za-z][A-Za-z0-9+.-]*:)(//[^/?#]*)?([^?#]*)", base);
    // A base with no scheme leaves the location as it stands.
    if (!origin)
        return location;
    if (location.rfind("//", 0) == 0)
        return origin->groups[1] + location;
    const std::string root = origin->groups[1] + origin->groups[2];
    if (location.rfind("/", 0) == 0)
        return root + location;
    std::string path = origin->groups[3];
    if (location.empty() || location[0] == '?' || location[0] == '#')
        return root + (path.empty() ? "/" : path) + location;
    const size_t slash = path.rfind('/');
    return root + (slash == std::string::npos ? "/" : path.substr(0, slash + 1)) + location;
}

void HeadlessWebView::redirected(unsigned gen, const std::string& from, const std::string& location,
                                 std::optional<std::string> postBody, int status, int hops) {
    if (gen != generation_)
        return;
    // Browsers give up after about twenty; a page that loops is not loaded.
    if (hops >= 20) {
        failed(gen, -1007, "too many HTTP redirects");
        return;
    }
    // Resolved against the address that gave the redirect, which after earlier hops is not the one
    // first asked for.
    const std::string target = resolveAddress(from, location);
    // A web page's redirect leads to another web page only: never to a local file or any
    // other address the view would open with the client's rights.
    if (!isWebAddress(target)) {
        refuse(target);
        failed(gen, 102, "a redirect to an address that is not a web page was refused");
        return;
    }
    // The delegate may start another load itself, which bumps the generation; the failure is
    // reported only while this load is still current.
    if (delegate_ && !delegate_->shouldStartLoad(target, NavigationType::Other)) {
        if (gen == generation_)
            failed(gen, 102, "Frame load interrupted");
        return;
    }
    if (gen != generation_)
        return;
    // The current history entry is replaced, not appended to, so going back skips the addresses
    // that only redirected.
    if (index_ >= 0 && index_ < int(history_.size()))
        history_[size_t(index_)] = target;
    // Only 307 and 308 repeat a form's submission at the new address.
    if (status != 307 && status != 308)
        postBody.reset();
    fetch(gen, target, std::move(postBody), hops + 1);
}

bool HeadlessWebView::isWebAddress(const std::string& url) {
    return Regex::firstMatch("^(?i)https?://", url).has_value();
}

void HeadlessWebView::refuse(const std::string& url) {
    env().ui().notice("提示", "已拒绝打开不是网页的地址: " + url);
}

void HeadlessWebView::finished(unsigned generation, const std::string& html) {
    if (generation != generation_)
        return;
    // Kept for pageText and for answering document.title.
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

// Answers a fixed set of expressions from the view's own state; any other script goes to
// `scriptEvaluated` and yields "".
std::string HeadlessWebView::evaluate(const std::string& script) {
    if (script == "document.title")
        return titleOf(html_);
    if (script == "document.location.href" || script == "window.location.href")
        return currentUrl();
    // "" while a load is under way and "true" once it has finished or failed.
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
    // Back and forward are not recorded: the entries stay and only `index_` moves.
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
    // Does nothing when nothing has been loaded yet.
    if (index_ >= 0)
        start(history_[size_t(index_)], NavigationType::Reload, false);
}

} // namespace morvane
