#pragma once
#include "platform/Ui.h"

#include <functional>
#include <string>

namespace morvane {

// The password of a new registration: set for the device identifier the short message
// carried; the service answers with the new user id and the client waits, logged in as
// that user (status 1), for the account number.
class SetPasswordViewController : public Screen {
public:
    std::string screenName() const override { return "SetPasswordViewController"; }

    std::string passwordField;
    std::string confirmField;
    // Runs once the request ended: true when the registration awaits its account number.
    std::function<void(bool)> finished;

    void doneClick();

    static constexpr const char* kPath = "/loganal/user/setpwd/login.action";
};

} // namespace morvane
