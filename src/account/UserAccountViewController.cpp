/*
 * Runs the login screen's button. The typed fields are checked in turn, the password's MD5 is
 * stored and sent with the account, and the reply goes to handleLoginReply, which logs the user in
 * through Users and leaves the screen. Whatever the outcome, finished hears of it once.
 */
#include "account/UserAccountViewController.h"

#include "account/AccountInput.h"
#include "account/AccountRequest.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace morvane {

void UserAccountViewController::loginClick() {
    Ui& ui = env().ui();
    const std::string account = text::stripBlankCharacter(accountField);
    const std::string password = text::stripBlankCharacter(passwordField);
    const char* problem = nullptr;
    // The checks run in order and the first one that fails gives the notice. The pattern needs at
    // least three digits, so "123" passes while "12" or "12a" does not.
    if (account.empty())
        problem = "账户名不能为空!";
    else if (password.empty())
        problem = "您未输入密码，请重新输入!";
    else if (!Regex::fullMatch("^\\d[0-9]+\\d$", account, false))
        problem = "账户名必须为数字!";
    else if (!AccountInput::fits(account, AccountInput::kAccountLimit) ||
             !AccountInput::fits(password, AccountInput::kPasswordLimit))
        problem = "账户名最多12位，密码最多6位!";
    if (problem) {
        ui.notice(kTitle, problem);
        // Refused input still reports false, so whoever waits on finished does not wait forever.
        if (finished)
            finished(false);
        return;
    }
    ui.showProgress("正在验证,请稍等...", -1);
    const std::string digest = text::MD5(password);
    // The digest is stored before the request goes out, whatever the reply turns out to be.
    env().preferences().set(Users::kPassword, digest);
    env().preferences().synchronize();
    // The handler captures a copy of finished and not the screen, so it still works if the screen
    // is gone when the reply arrives.
    AccountRequest::send(loginRequest(account, digest), [finished = finished](HttpResponse response) {
        env().ui().hideProgress();
        const bool in = handleLoginReply(response);
        if (finished)
            finished(in);
    });
}

HttpRequest UserAccountViewController::loginRequest(const std::string& account, const std::string& digest) {
    std::vector<std::pair<std::string, std::string>> fields = {{"accountNumber", account}, {"password", digest}};
    const Users& users = Users::shared();
    // The current identity wins, else the one from the last login; when both are empty the field
    // is left out.
    if (const std::string& previous = users.userIMEI.empty() ? users.lastUserIMEI : users.userIMEI; !previous.empty())
        fields.emplace_back("imei", previous);
    return AccountRequest::form(kPath, fields);
}

bool UserAccountViewController::handleLoginReply(const HttpResponse& response) {
    Ui& ui = env().ui();
    auto reply = AccountRequest::object(response);
    if (!reply) {
        ui.notice(kTitle, kLoginFailed);
        return false;
    }
    if (!AccountRequest::succeeded(*reply)) {
        ui.notice(kTitle, AccountRequest::text(*reply, "errorreason"));
        return false;
    }
    Users& users = Users::shared();
    // A login the client cannot keep (its folder or database cannot be written) is told,
    // not passed over in silence.
    if (!users.loginFromReply(*reply)) {
        ui.notice(kTitle, kLoginFailed);
        return false;
    }
    // Only a JSON boolean true starts the message fetch; the string "true" or a number does not.
    if (auto it = reply->find("newMsg"); it != reply->end() && it->is_boolean() && it->get<bool>())
        users.getUserNewMessage();
    ui.popToRoot();
    return true;
}

} // namespace morvane
