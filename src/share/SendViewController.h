#pragma once
#include "platform/Location.h"
#include "platform/SinaWeibo.h"
#include "platform/Ui.h"
#include "share/QQWeiBoShared.h"

#include <memory>
#include <string>

namespace morvane {

// The microblog send screen for Sina Weibo (sharedWhere 0) and Tencent Weibo (1): the
// text to send, the picture, an optional position for a Tencent post, and the buttons
// cancel (tag 0), send (tag 1) and add my position (tag 2).
class SendViewController : public Screen,
                           public QQWeiBoDelegate,
                           public SinaWeibo::Delegate,
                           public std::enable_shared_from_this<SendViewController> {
public:
    static constexpr const char* kSinaAuthKey = "SinaWeiboAuthData";

    ~SendViewController() override;
    std::string screenName() const override { return "SendViewController"; }

    int sharedWhere = 0;
    std::string sharedText;
    std::string image; // PNG

    // As the front end draws it.
    std::string inputText;
    std::string titleLabel;
    bool textNumberHidden = true;
    bool sendEnabled = true;
    double sendAlpha = 1.0;
    bool locationSelected = false;
    bool spinning = false;
    bool locationCompleted = false;
    double latitude = 0, longitude = 0;
    bool closed = false;

    void viewDidLoad();
    // The editor's text changed to `text`.
    void textViewDidChange(const std::string& text);
    void buttonClick(int tag);

    // QQWeiBoDelegate.
    void sendQQWeiboFinish(bool ok) override;
    // SinaWeibo::Delegate.
    void sinaweiboDidLogIn() override;
    void sinaweiboLogInDidFail() override;
    void sinaweiboLogInDidCancel() override {}
    void sinaweiboDidLogOut() override;
    void sinaweiboAccessTokenInvalidOrExpired() override;
    void sinaweiboRequestDidFinish(const std::string& url, bool ok) override;

private:
    void locate();
    void sendTencent();
    void sendSina();
    void close();
    std::unique_ptr<Location> location_;
    bool sinaDelegate_ = false;
};

} // namespace morvane
