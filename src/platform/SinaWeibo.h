#pragma once
#include <memory>
#include <string>

namespace morvane {

// The Sina Weibo library: one shared object that logs the user in (or reports that the
// given authorisation is still valid), logs out and posts requests, reporting each
// outcome to its delegate.
class SinaWeibo {
public:
    struct AuthData {
        std::string accessToken;
        std::string expirationDate;
        std::string userID;
        std::string refreshToken;
    };
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void sinaweiboDidLogIn() = 0;
        virtual void sinaweiboLogInDidFail() = 0;
        virtual void sinaweiboLogInDidCancel() = 0;
        virtual void sinaweiboDidLogOut() = 0;
        virtual void sinaweiboAccessTokenInvalidOrExpired() = 0;
        // A request to `url` ended; `ok` tells success from failure.
        virtual void sinaweiboRequestDidFinish(const std::string& url, bool ok) = 0;
    };

    virtual ~SinaWeibo() = default;
    virtual void setDelegate(Delegate* delegate) = 0;
    virtual void setAuthData(const AuthData& data) = 0;
    virtual AuthData authData() const = 0;
    virtual void logIn() = 0;
    virtual void logOut() = 0;
    // A request with the text "status" and the picture "pic" (PNG).
    virtual void requestWithPath(const std::string& path, const std::string& status, const std::string& picPng,
                                 const std::string& method) = 0;
    // An address the Sina Weibo application handed back to the client; true when the
    // library took it.
    virtual bool handleOpenURL(const std::string& url) = 0;
};

// Sina Weibo has no library on Linux: it is not installed, so every login fails (on the
// next turn of the run loop) and no request is sent.
class LinuxSinaWeibo : public SinaWeibo {
public:
    void setDelegate(Delegate* delegate) override { delegate_ = delegate; }
    void setAuthData(const AuthData&) override {}
    AuthData authData() const override { return {}; }
    void logIn() override;
    void logOut() override;
    void requestWithPath(const std::string& path, const std::string&, const std::string&, const std::string&) override;
    bool handleOpenURL(const std::string&) override { return false; }

private:
    Delegate* delegate_ = nullptr;
};

} // namespace morvane
