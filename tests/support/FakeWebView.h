#pragma once
#include "platform/WebView.h"

#include <map>
#include <string>
#include <vector>

namespace morvane::test {

// A scripted web view: navigations ask the delegate and are recorded; loads finish only
// when the test says so (finish/fail); scripts are recorded and answered from a table.
class FakeWebView : public WebView {
public:
    WebViewDelegate* delegate = nullptr;
    std::vector<std::string> loaded;            // requests the delegate let through
    std::vector<std::string> refused;           // requests the delegate refused
    std::vector<std::string> scripts;           // every script evaluated
    std::map<std::string, std::string> answers; // script -> result
    std::vector<std::string> htmlLoaded;
    bool loading = false;
    int backSteps = 0, forwardSteps = 0;
    bool stopped = false;

    // A navigation the page (or the user) starts.
    bool navigate(const std::string& url, NavigationType type = NavigationType::LinkClicked) {
        if (delegate && !delegate->shouldStartLoad(url, type)) {
            refused.push_back(url);
            return false;
        }
        loaded.push_back(url);
        loading = true;
        if (delegate)
            delegate->didStartLoad();
        return true;
    }
    void finish() {
        loading = false;
        if (delegate)
            delegate->didFinishLoad();
    }
    void fail(int code, const std::string& description = "failed") {
        loading = false;
        if (delegate)
            delegate->didFailLoad(code, description);
    }

    void setDelegate(WebViewDelegate* d) override { delegate = d; }
    void loadRequest(const std::string& url, bool) override { navigate(url, NavigationType::Other); }
    void loadHTMLString(const std::string& html, const std::string&) override {
        htmlLoaded.push_back(html);
        loading = true;
        if (delegate)
            delegate->didStartLoad();
    }
    std::string evaluate(const std::string& script) override {
        scripts.push_back(script);
        auto it = answers.find(script);
        return it == answers.end() ? "" : it->second;
    }
    bool canGoBack() const override { return backSteps > 0; }
    bool canGoForward() const override { return forwardSteps > 0; }
    void goBack() override { --backSteps; }
    void goForward() override { --forwardSteps; }
    void reload() override {}
    void stopLoading() override {
        stopped = true;
        loading = false;
    }
    bool isLoading() const override { return loading; }
    std::string currentUrl() const override { return loaded.empty() ? "" : loaded.back(); }
    std::string platformUserAgent() const override { return "FakeKit/1.0"; }
};

} // namespace morvane::test
