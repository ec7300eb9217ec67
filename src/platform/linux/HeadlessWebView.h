#pragma once
#include "platform/PostingWebView.h"
#include "platform/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// A web view without drawing, for the command line: it reads local pages from disk and
// web pages over HTTP, knows the page's title and address, and runs no scripts (each
// one is handed to `scriptEvaluated` and yields ""). Load events arrive on the run loop.
// A web page can also be loaded by POST (a form's submission).
class HeadlessWebView : public WebView, public PostingWebView, public std::enable_shared_from_this<HeadlessWebView> {
public:
    void setDelegate(WebViewDelegate* delegate) override { delegate_ = delegate; }
    void loadRequest(const std::string& url, bool ignoreCache) override;
    void loadPostRequest(const std::string& url, const std::string& body) override;
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    std::string evaluate(const std::string& script) override;

    bool canGoBack() const override { return index_ > 0; }
    bool canGoForward() const override { return index_ + 1 < int(history_.size()); }
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stopLoading() override {
        ++generation_;
        loading_ = false;
    }
    bool isLoading() const override { return loading_; }
    std::string currentUrl() const override;
    std::string platformUserAgent() const override { return "Mozilla/5.0 (X11; Linux) MorvaneHeadless/1.0"; }

    std::function<void(const std::string& script)> scriptEvaluated;
    // When set, a web page's redirection is a navigation of its own: the delegate decides
    // about the new address (a command or another site's address can end the load there),
    // and the page's address becomes it. Otherwise redirections are followed unseen.
    bool redirectsAsNavigations = false;
    // The text of the page last loaded.
    const std::string& pageText() const { return html_; }
    // `location` (absolute, host-relative or relative) as an absolute address seen from `base`.
    static std::string resolveAddress(const std::string& base, const std::string& location);

    // The text of the <title> element of an HTML document, entities decoded.
    static std::string titleOf(const std::string& html);
    // The local path of a file URL (query and fragment dropped, escapes decoded).
    static std::string filePath(const std::string& fileUrl);
    // Whether an address is a web page's (http or https).
    static bool isWebAddress(const std::string& url);
    // Tells the user that an address a web page led to was not opened because it is not a
    // web page (a local file, say), rather than letting its load fail as a network fault.
    static void refuse(const std::string& url);

private:
    // `postBody`, when given, makes a web request a POST with that form body.
    void start(const std::string& url, NavigationType type, bool record,
               std::optional<std::string> postBody = std::nullopt);
    void fetch(unsigned generation, const std::string& url, std::optional<std::string> postBody, int hops);
    void redirected(unsigned generation, const std::string& from, const std::string& location,
                    std::optional<std::string> postBody, int status, int hops);
    void finished(unsigned generation, const std::string& html);
    void failed(unsigned generation, int code, const std::string& description);

    WebViewDelegate* delegate_ = nullptr;
    std::vector<std::string> history_;
    int index_ = -1;
    std::string html_;
    bool loading_ = false;
    unsigned generation_ = 0;
};

} // namespace morvane
