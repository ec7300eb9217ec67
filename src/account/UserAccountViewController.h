#pragma once
#include "platform/Http.h"
#include "platform/Ui.h"

#include <functional>
#include <string>

namespace morvane {

// The login screen: account number and password, checked here, sent as the password's
// MD5, and a login reply turned into the logged-in state.
class UserAccountViewController : public Screen {
public:
    std::string screenName() const override { return "UserAccountViewController"; }

    std::string accountField;
    std::string passwordField;
    // Runs once the login ended, true when the user is logged in (the command line waits for it).
    std::function<void(bool)> finished;

    // The login button: checks the fields (a notice and nothing sent when one is wrong),
    // stores the password's digest and sends the login.
    void loginClick();

    // A login reply (also the reply of a password reset): logs the user in, stores the
    // profile, fetches the head picture and new messages, and returns to the root screen;
    // otherwise shows the reply's "errorreason". Returns whether the user is logged in.
    static bool handleLoginReply(const HttpResponse& response);

    // The login request of an account and password digest. The identity this client held
    // before (of this login, else of the last), if any, goes with it as "imei", so that
    // the service ends it in favour of the new one; a service that does not know the
    // field passes it over.
    static HttpRequest loginRequest(const std::string& account, const std::string& digest);

    static constexpr const char* kTitle = "温馨提示";
    static constexpr const char* kLoginFailed = "登录失败";
    static constexpr const char* kPath = "/loganal/user/login.action";
};

} // namespace morvane
