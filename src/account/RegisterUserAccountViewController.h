#pragma once
#include "platform/Ui.h"

#include <functional>
#include <string>

namespace morvane {

// The first registration screen: the user accepts the registration agreement and sends
// the device identifier by short message to the service's registration number; once sent,
// the password screen follows.
class RegisterUserAccountViewController : public Screen {
public:
    std::string screenName() const override { return "RegisterUserAccountViewController"; }

    bool agreementAccepted = false;
    // The send button is enabled only while the agreement is accepted.
    bool sendEnabled() const { return agreementAccepted; }
    // The agreement page: the resource "zq_protocol" of type "html", under this title.
    static constexpr const char* kAgreementResource = "zq_protocol.html";
    static constexpr const char* kAgreementTitle = "注册协议";

    // Opens the message composer (or says why it cannot); Sent pushes the password screen.
    void sendClick();
    // How the composer ended, for the command line: "sent", "failed", "cancelled" or "unavailable".
    std::function<void(const std::string&)> finished;
};

} // namespace morvane
