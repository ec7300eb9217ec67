#pragma once
#include <functional>
#include <memory>
#include <string>

namespace morvane {

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What an embedded web view reports to the object that drives it.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked for every navigation, including the ones loadRequest starts; false refuses it.
    virtual bool shouldStartLoad(const std::string& url, NavigationType type) = 0;
    virtual void didStartLoad() = 0;
    virtual void didFinishLoad() = 0;
    virtual void didFailLoad(int code, const std::string& description) = 0;
};

// An embedded HTML view. The front end supplies it (the browser shell renders pages,
// the command line reads them without drawing, tests script it); events arrive on the
// run loop.
class WebView {
public:
    virtual ~WebView() = default;

    virtual void setDelegate(WebViewDelegate* delegate) = 0;
    // Loads an address; ignoreCache asks for a fresh copy instead of cached data.
    virtual void loadRequest(const std::string& url, bool ignoreCache) = 0;
    virtual void loadHTMLString(const std::string& html, const std::string& baseUrl) = 0;
    // Evaluates a script in the page and returns its result as text ("" when none).
    virtual std::string evaluate(const std::string& script) = 0;

    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    virtual bool isLoading() const = 0;
    // The address of the request being shown ("" before the first load).
    virtual std::string currentUrl() const = 0;
    // The agent this kind of view sends before the application registers its own.
    virtual std::string platformUserAgent() const = 0;

    // The user agent the application registered at start-up for every view it makes.
    static std::string applicationUserAgent();
    static void setApplicationUserAgent(const std::string& agent);
};

} // namespace morvane
