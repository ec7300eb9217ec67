#pragma once
#include "platform/Ui.h"
#include "platform/WebView.h"

#include <functional>
#include <memory>

namespace morvane {

// The Tencent Weibo authorisation page over the screen: a web page of the screen's size
// with a spinner in its centre and a close button ("close.png").
class QQWeiBoAuthPage : public Screen {
public:
    explicit QQWeiBoAuthPage(std::shared_ptr<WebView> view) : webView(std::move(view)) {}
    std::string screenName() const override { return "QQWeiBoAuthPage"; }

    std::shared_ptr<WebView> webView;
    bool spinning = false;
    std::string closeImage = "close.png";
    // Run by the close button.
    std::function<void()> onClose;

    void closeClick() {
        if (onClose)
            onClose();
    }
};

} // namespace morvane
