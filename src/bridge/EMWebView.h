#pragma once
#include "bridge/HostController.h"
#include "platform/WebView.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane {

// The embedded web view every page runs in. It decides each navigation: local files
// and ordinary web pages load (with the host's say), "http://client" commands go to the
// dispatcher, and store links, foreign schemes and package downloads leave the client.
// It also keeps the state of its browser toolbar, page menu and loading indicator.
class EMWebView : public WebViewDelegate {
public:
    EMWebView();
    ~EMWebView() override;
    EMWebView(const EMWebView&) = delete;
    EMWebView& operator=(const EMWebView&) = delete;

    void setaDelegate(HostController* host);
    HostController* aDelegate() const { return delegate_.get(); }

    std::vector<std::string> schemas{"http", "https"};
    std::vector<std::string> exts{"ipa", "zip", "apk", "pkpass"};

    bool toolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);
    // The toolbar's back and forward buttons are tinted when they can act.
    bool backTinted() const { return backTinted_; }
    bool forwardTinted() const { return forwardTinted_; }
    bool hudVisible() const { return hudVisible_; }
    static constexpr const char* kHudLabel = "正在加载...";
    // Switches off the sideways bounce and the edge shadows.
    void removeSlideImageView() { bounces_ = false; }
    bool bounces() const { return bounces_; }

    // Toolbar actions.
    void backClick();
    void forwardClick();
    void refreshClick();
    // The page menu: "生成二维码", "分享", "Safari打开", "取消".
    void openUrl();

    void loadRequest(const std::string& url, bool ignoreCache = true) { view_->loadRequest(url, ignoreCache); }
    std::string evaluate(const std::string& script) { return view_->evaluate(script); }
    WebView& view() { return *view_; }

    // WebViewDelegate.
    bool shouldStartLoad(const std::string& url, NavigationType type) override;
    void didStartLoad() override;
    void didFinishLoad() override;
    void didFailLoad(int code, const std::string& description) override;

private:
    void loadEnded();
    std::shared_ptr<WebView> view_;
    HostController::Ref delegate_;
    bool toolbarHidden_ = false;
    bool backTinted_ = false;
    bool forwardTinted_ = false;
    bool hudVisible_ = false;
    bool bounces_ = true;
};

} // namespace morvane
