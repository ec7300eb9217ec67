#include "CliContext.h"
#include "Commands.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "store/DB.h"
#include "store/DbManager.h"

namespace morvane::cli {

namespace {

std::string statusName(int status) {
    switch (status) {
    case Users::LoggedIn:
        return "logged in";
    case Users::Registered:
        return "registered, account number pending";
    default:
        return "logged out";
    }
}

void printStatus(CliContext& ctx, Users& users) {
    const bool perUser = DbManager::useClass() == DbManager::StoreClass::PerUser;
    const std::string store = perUser ? "per-user (documents/user/" + users.userID + ")" : "shared";
    if (ctx.json) {
        ctx.printJson({{"status", users.userAccountStatus()},
                       {"statusName", statusName(users.userAccountStatus())},
                       {"accountNumber", users.userAccount()},
                       {"userID", users.userID},
                       {"nickName", users.userNickName()},
                       {"store", perUser ? "per-user" : "shared"},
                       {"lastAccount", users.lastAccount},
                       {"lastUserIMEI", users.lastUserIMEI}});
        return;
    }
    ctx.out("status:   " + std::to_string(users.userAccountStatus()) + " (" + statusName(users.userAccountStatus()) +
            ")");
    ctx.out("account:  " + (users.userAccount().empty() ? std::string("(none)") : users.userAccount()));
    if (!users.userNickName().empty())
        ctx.out("nickname: " + users.userNickName());
    ctx.out("store:    " + store);
    if (!users.lastAccount.empty())
        ctx.out("last login: " + users.lastAccount);
}

bool open(CliContext& ctx) {
    ctx.enterClient();
    if (!DB::open()) {
        ctx.fail("the shared database cannot be opened in " + env().paths().documents.string());
        return false;
    }
    return true;
}

} // namespace

void addAccountCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("account", "Show the account state; log in from a service reply; log out");
    cmd->require_subcommand(0, 1);

    auto reply = std::make_shared<std::string>();
    auto* login = cmd->add_subcommand("login-local", "Log in locally with a login reply object of the service");
    login->add_option("reply", *reply, "JSON object with id, imei, accountNumber, userInfo, headpic")->required();
    login->callback([&ctx, reply] {
        if (!open(ctx))
            return;
        auto json = nlohmann::json::parse(*reply, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            ctx.fail("the reply is not a JSON object");
            return;
        }
        Users& users = Users::shared();
        if (!users.loginFromReply(json)) {
            ctx.fail("login refused: " + users.loginError());
            return;
        }
        env().pool().waitIdle(); // the head picture download, if any
        printStatus(ctx, users);
    });

    auto* logout = cmd->add_subcommand("logout", "Log out (the user's records stay on this device)");
    logout->callback([&ctx] {
        if (!open(ctx))
            return;
        Users& users = Users::shared();
        if (!users.logout()) {
            ctx.fail("logout failed: " + users.loginError());
            return;
        }
        printStatus(ctx, users);
    });

    cmd->callback([&ctx, cmd] {
        if (!cmd->get_subcommands().empty())
            return;
        if (!open(ctx))
            return;
        printStatus(ctx, Users::shared());
    });
}

} // namespace morvane::cli
