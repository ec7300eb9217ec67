/*
 * Drives the three screens of password recovery: the telephone number asks the service for a check
 * code, the code is checked, then the new password is stored and sent. The first two steps share
 * askService, which shows the service's message and pushes the next screen only when "result" is
 * true. Each screen reports to its `finished` callback, with true only when the next screen
 * follows or, at the reset, when the login reply is accepted. The account number passes from
 * screen to screen through the constructors.
 */
#include "account/FindPasswordViewController.h"

#include "account/AccountInput.h"
#include "account/AccountRequest.h"
#include "account/UserAccountViewController.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Text.h"

namespace morvane {

namespace {
// The title of every notice these screens show.
constexpr const char* kTitle = "温馨提示";

// A screen whose `finished` is unset still works: the result is then dropped.
void finish(const std::function<void(bool)>& done, bool value) {
    if (done)
        done(value);
}

// A step of the recovery that answers with "result" and a message to show: the message is
// shown, a transport failure shows its description. `onTrue` runs on a true "result".
void askService(HttpRequest request, std::function<void(bool)> done, std::function<void()> onTrue,
                bool unknownWhenEmpty) {
    AccountRequest::send(std::move(request), [done, onTrue, unknownWhenEmpty](HttpResponse response) {
        Ui& ui = env().ui();
        // A transport failure with no description of its own falls back to the shared
        // network-failure text.
        if (!response.ok()) {
            ui.notice(kTitle, response.error.empty() ? AccountRequest::kNetworkFailure : response.error);
            return finish(done, false);
        }
        const std::string body = text::trimWhitespace(response.body);
        // Only the code request treats an empty reply as an unknown number: a body of "  null \n"
        // trims to "null" and stops here, while the later steps go on to the JSON parse.
        if (unknownWhenEmpty && (body.empty() || body == "null")) {
            ui.notice(kTitle, "该用户没有注册过");
            return finish(done, false);
        }
        auto reply = AccountRequest::object(response);
        if (!reply) {
            ui.notice(kTitle, AccountRequest::kNetworkFailure);
            return finish(done, false);
        }
        // The service's reason is shown on success and on refusal alike, so the user always sees
        // what the service said.
        ui.notice(kTitle, AccountRequest::text(*reply, "errorreason"));
        const bool ok = AccountRequest::succeeded(*reply);
        if (ok && onTrue)
            onTrue();
        // With no `onTrue` (the resend), `done` gets false even when the service agreed, since no
        // screen follows.
        finish(done, ok && onTrue != nullptr);
    });
}
} // namespace

void FindPasswordViewController::nextClick() {
    // Blank characters are stripped before the empty check, so a field of only spaces counts as
    // empty.
    const std::string number = text::stripBlankCharacter(phoneField);
    if (number.empty()) {
        env().ui().notice(kTitle, "手机号码不能为空!");
        return finish(finished, false);
    }
    // The final `true` makes this the only step where an empty reply means an unregistered number.
    askService(
        AccountRequest::query(kCodePath, {{"accountNumber", number}}), finished,
        [number] { env().ui().push(std::make_shared<ValidatePwdViewController>(number)); }, true);
}

void ValidatePwdViewController::checkClick() {
    const std::string code = text::stripBlankCharacter(codeField);
    if (code.empty()) {
        env().ui().notice(kTitle, "验证码不能为空!");
        return finish(finished, false);
    }
    // The number is captured by value, so the pushed screen does not depend on this screen still
    // existing.
    askService(
        AccountRequest::query(kCheckPath, {{"accountNumber", accountNumber}, {"checkcode", code}}), finished,
        [number = accountNumber] { env().ui().push(std::make_shared<ResetPwdViewController>(number)); }, false);
}

// Reuses the first step's path with the same number; with no `onTrue`, nothing is pushed.
void ValidatePwdViewController::resendClick() {
    askService(AccountRequest::query(FindPasswordViewController::kCodePath, {{"accountNumber", accountNumber}}),
               finished, nullptr, false);
}

void ResetPwdViewController::doneClick() {
    auto problem = AccountInput::newPasswordProblem(passwordField, confirmField);
    // The length limit is checked only after the shared rules pass, and on the stripped
    // confirmation, so only one problem is shown at a time.
    if (!problem && !AccountInput::fits(text::stripBlankCharacter(confirmField), AccountInput::kPasswordLimit))
        problem = "密码最多6位!";
    if (problem) {
        env().ui().notice(kTitle, *problem);
        return finish(finished, false);
    }
    const std::string digest = text::MD5(text::stripBlankCharacter(confirmField));
    // The digest is saved to the preferences before the request, so it stays there even when the
    // reset is refused.
    env().preferences().set(Users::kPassword, digest);
    env().preferences().synchronize();
    // The reset reply is read as a login reply, and `finished` gets whether it was accepted.
    AccountRequest::send(AccountRequest::query(kResetPath, {{"accountNumber", accountNumber}, {"password", digest}}),
                         [done = finished](HttpResponse response) {
                             finish(done, UserAccountViewController::handleLoginReply(response));
                         });
}

} // namespace morvane
