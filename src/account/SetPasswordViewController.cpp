/*
 * Sets the password of a new registration. The same checks as the reset screen run first. The
 * password digest is then stored and posted with a newly generated device identifier. A successful
 * reply logs in as the returned user id, marks the user registered, asks for the account number
 * and returns to the root screen. `finished` gets true only on that path.
 */
#include "account/SetPasswordViewController.h"

#include "account/AccountInput.h"
#include "account/AccountNumber.h"
#include "account/AccountRequest.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Text.h"
#include "services/GUIDCreat.h"

namespace morvane {

void SetPasswordViewController::doneClick() {
    Ui& ui = env().ui();
    auto done = finished;
    auto problem = AccountInput::newPasswordProblem(passwordField, confirmField);
    // The length limit runs only after the shared rules pass, so one problem at a time is shown.
    if (!problem && !AccountInput::fits(text::stripBlankCharacter(confirmField), AccountInput::kPasswordLimit))
        problem = "密码最多6位!";
    if (problem) {
        ui.notice("温馨提示", *problem);
        if (done)
            done(false);
        return;
    }
    const std::string digest = text::MD5(text::stripBlankCharacter(confirmField));
    // The digest goes to the preferences before the request, so it stays even when registration
    // fails.
    env().preferences().set(Users::kPassword, digest);
    env().preferences().synchronize();
    // The identifier is captured into the reply handler, so the login uses the same one the
    // service received.
    const std::string device = GUIDCreat::guid();
    AccountRequest::send(AccountRequest::form(kPath, {{"imei", device}, {"password", digest}}),
                         [done, device](HttpResponse response) {
                             Ui& ui = env().ui();
                             auto reply = AccountRequest::object(response);
                             bool pending = false;
                             if (!reply) {
                                 ui.notice("温馨提示", AccountRequest::kNetworkFailure);
                             } else if (!AccountRequest::succeeded(*reply)) {
                                 // A refusal is shown rather than passed over: the user would otherwise wait
                                 // for an account number that never comes.
                                 if (const std::string why = AccountRequest::text(*reply, "errorreason"); !why.empty())
                                     ui.notice("温馨提示", why);
                             } else {
                                 // On success "errorreason" carries the new user id.
                                 Users& users = Users::shared();
                                 // A refused login shows the login error and leaves `pending`
                                 // false.
                                 if (users.loginUser(AccountRequest::text(*reply, "errorreason"), device, "")) {
                                     users.setUserStatus(Users::Registered);
                                     // The account number request is started and not awaited;
                                     // `pending` true tells the caller the registration still
                                     // waits on it.
                                     AccountNumber::getAccountNumber();
                                     ui.popToRoot();
                                     pending = true;
                                 } else {
                                     ui.notice("温馨提示", "注册失败: " + users.loginError());
                                 }
                             }
                             if (done)
                                 done(pending);
                         });
}

} // namespace morvane
