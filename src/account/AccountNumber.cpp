#include "account/AccountNumber.h"

#include "account/AccountRequest.h"
#include "account/UserAccountViewController.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace morvane {

namespace {
struct PollState {
    bool running = false;
    RunLoop::TimerId timer = 0;
};

void step() {
    PollState& state = env().service<PollState>();
    if (!AccountNumber::pending()) {
        state.running = false;
        return;
    }
    AccountNumber::checkOnce([](std::optional<std::string>) {
        PollState& state = env().service<PollState>();
        if (state.running && Users::shared().userAccountStatus() == Users::Registered && AccountNumber::pending())
            state.timer = env().loop().postDelayed(AccountNumber::kIntervalMs, step);
        else
            env().service<PollState>().running = false;
    });
}
} // namespace

bool AccountNumber::pending() {
    Preferences& prefs = env().preferences();
    return !prefs.getString(Users::kUserIMEI).empty() && prefs.getString(Users::kAccountNumber).empty();
}

void AccountNumber::getAccountNumber() {
    PollState& state = env().service<PollState>();
    if (state.running || !pending())
        return;
    state.running = true;
    state.timer = env().loop().postDelayed(kIntervalMs, step);
}

void AccountNumber::stop() {
    PollState& state = env().service<PollState>();
    if (state.timer)
        env().loop().cancel(state.timer);
    state.running = false;
    state.timer = 0;
}

void AccountNumber::checkOnce(std::function<void(std::optional<std::string>)> done) {
    Preferences& prefs = env().preferences();
    const std::string identity = prefs.getString(Users::kUserIMEI);
    if (identity.empty() || !prefs.getString(Users::kAccountNumber).empty()) {
        done(std::nullopt);
        return;
    }
    AccountRequest::send(
        AccountRequest::form(kPath, {{"imei", identity}, {"password", prefs.getString(Users::kPassword)}}),
        [done](HttpResponse response) {
            const std::string number = text::trimWhitespace(response.body);
            // Only a number is taken as one: the reply becomes the stored account number.
            if (!response.ok() || number == "0" || number == "null" || !Regex::fullMatch("[0-9]+", number, false)) {
                done(std::nullopt);
                return;
            }
            env().ui().notice("真登陆", "Debug");
            Users& users = Users::shared();
            // The number is also taken into the running account state, so that the sync
            // of this run sends it (it would otherwise wait for the next start).
            users.accountNumber = number;
            users.lastAccount = number;
            env().preferences().setMany({{Users::kAccountNumber, number}, {Users::kLastAccount, number}});
            users.setUserStatus(Users::LoggedIn);
            // The registration holds no identity the service accepts: the client logs in with
            // the password it registered, as the login screen does, and keeps the reply's.
            AccountRequest::send(
                UserAccountViewController::loginRequest(number, env().preferences().getString(Users::kPassword)),
                [done, number](HttpResponse login) {
                    if (auto reply = AccountRequest::object(login); reply && AccountRequest::succeeded(*reply))
                        Users::shared().loginFromReply(*reply);
                    done(number);
                });
        });
}

} // namespace morvane
