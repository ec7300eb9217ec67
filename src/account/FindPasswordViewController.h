#pragma once
#include "platform/Ui.h"

#include <functional>
#include <string>

namespace morvane {

// Password recovery, first step: the telephone number asks the service for a check code
// by short message; a number the service knows continues to the code entry.
class FindPasswordViewController : public Screen {
public:
    std::string screenName() const override { return "FindPasswordViewController"; }

    std::string phoneField;
    // Runs once the request ended: true when the code screen follows.
    std::function<void(bool)> finished;

    void nextClick();

    static constexpr const char* kCodePath = "/loganal/user/pwd/getCheckCode.action";
};

// Password recovery, second step: the check code the short message brought.
class ValidatePwdViewController : public Screen {
public:
    explicit ValidatePwdViewController(std::string number) : accountNumber(std::move(number)) {}
    std::string screenName() const override { return "ValidatePwdViewController"; }

    const std::string accountNumber;
    std::string codeField;
    // Runs once a check ended: true when the new-password screen follows.
    std::function<void(bool)> finished;

    void checkClick();
    // Asks for another code; whatever the answer, the screen stays.
    void resendClick();

    static constexpr const char* kCheckPath = "/loganal/user/pwd/check.action";
};

// Password recovery, last step: the new password; the reply logs the user in.
class ResetPwdViewController : public Screen {
public:
    explicit ResetPwdViewController(std::string number) : accountNumber(std::move(number)) {}
    std::string screenName() const override { return "ResetPwdViewController"; }

    const std::string accountNumber;
    std::string passwordField;
    std::string confirmField;
    // Runs once the reset ended: true when the user is logged in.
    std::function<void(bool)> finished;

    void doneClick();

    static constexpr const char* kResetPath = "/loganal/user/pwd/reset.action";
};

} // namespace morvane
