#pragma once
#include "bridge/EMWebView.h"
#include "bridge/HostController.h"
#include "platform/RunLoop.h"

#include <memory>
#include <string>

namespace morvane {

// The general web page screen: one address in an embedded web view, with a title, a
// close button and a prompt line for load errors. Its first page title is announced as
// "kUpdateHttpTitle" for the result page below it.
class CommonWebViewController : public HostController {
public:
    explicit CommonWebViewController(std::string address = "");
    ~CommonWebViewController() override;

    std::string screenName() const override { return "CommonWebViewController"; }

    std::string url;
    std::string titleLabel;
    struct Prompt {
        std::string text;
        bool hidden = true;
    } prompt;
    bool isFirstLoad = false;
    double beginY = 0;
    // Set by whoever pushes the screen on a navigation stack (else it is presented).
    bool onNavigationStack = false;

    // Makes the web view and starts loading `url` (a scheme-less address gets "http://").
    void viewDidLoad();
    EMWebView* comWebView() { return comWebView_.get(); }
    // The address actually requested.
    std::string requestedUrl() const { return requested_; }

    void closeClick();
    void scrollViewWillBeginDragging(double offsetY) { beginY = offsetY; }
    void scrollViewDidEndDragging(double offsetY);

    bool offers(Operation op) const override { return op == Operation::ExecJS; }
    void webViewToExecJS(const std::string& functionName, const std::optional<std::string>& params) override;
    void webViewDidStartLoad() override;
    void webViewDidFinishLoad() override;
    void webViewDidFailLoad(int code, const std::string& description) override;

private:
    std::unique_ptr<EMWebView> comWebView_;
    std::string requested_;
    RunLoop::TimerId promptTimer_ = 0;
};

} // namespace morvane
