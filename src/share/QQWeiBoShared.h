#pragma once
#include "platform/Feedback.h"
#include "platform/WebView.h"
#include "share/QQWeiBoAuthPage.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

// What the Tencent Weibo client tells the screen that uses it.
class QQWeiBoDelegate {
public:
    virtual ~QQWeiBoDelegate() = default;
    virtual void QQWeiboLoginFinish() {}
    virtual void QQWeiboLogoutFinish() {}
    virtual void sendQQWeiboFinish(bool /*ok*/) {}
};

// The Tencent Weibo client: OAuth 2 authorisation in an embedded page, the token kept in
// the preferences under "QQ_Token_Callback" (open id under "qq_openid"), the picture post
// and the binding of the token to the logged-in account on the service. The open
// platform's host, client id and secret, redirect address and client address are
// settings ("tencentWeiboHost", "tencentWeiboAppKey", "tencentWeiboAppSecret",
// "tencentWeiboRedirectUri", "tencentWeiboClientIp").
class QQWeiBoShared : public WebViewDelegate {
public:
    static constexpr const char* kTokenKey = "QQ_Token_Callback";
    static constexpr const char* kOpenIdKey = "qq_openid";

    static QQWeiBoShared& sharedQQWeibo();
    QQWeiBoShared() = default;
    ~QQWeiBoShared() override;

    // The last upload's arguments, kept for the retry after authorisation or a refresh.
    std::string image; // PNG
    std::string text;
    bool locationCompleted = false;
    std::optional<std::pair<double, double>> location; // latitude, longitude
    bool isFirstLogin = false;
    bool isSendOK = false;
    std::weak_ptr<QQWeiBoDelegate> delegate;
    // Plays the sound of a finished post (system sound 1001) when the front end has sounds.
    std::shared_ptr<Feedback> feedback;

    // Posts the picture with the text, authorising first when no token is stored.
    void uploadImage(const std::string& png, const std::string& text, bool locationCompleted);
    // Authorises only; the delegate hears QQWeiboLoginFinish.
    void QQWeiBoLoginWithView();
    bool isLogin() const;
    void QQWeiBoLogout();

    // The authorisation page while it is shown (null otherwise).
    std::shared_ptr<QQWeiBoAuthPage> authPage() const { return page_; }
    // The address of the authorisation page.
    std::string authorizeUrl() const;
    // Closes the authorisation page.
    void closeAuthorisation();

    // The web page's navigations: the redirect carrying "code=" ends the authorisation.
    bool shouldStartLoad(const std::string& url, NavigationType type) override;
    void didStartLoad() override {}
    void didFinishLoad() override;
    void didFailLoad(int, const std::string&) override;

    // key=value pairs of a token answer: each of the four names by name, else by its
    // position; "" for what the answer does not hold.
    static std::map<std::string, std::string> parseTokenAnswer(const std::string& answer);

private:
    void getTokenWithRootView();
    void sendPicture();
    bool refreshToken();
    void bindAccount(const std::string& accessToken, const std::string& expiresIn);
    void uploadFailed();
    std::string setting(const std::string& key, const std::string& fallback) const;
    std::string host() const;

    std::shared_ptr<QQWeiBoAuthPage> page_;
    bool refreshed_ = false; // one refresh per upload
};

} // namespace morvane
