/*
 * Adds the account command and its subcommands. Each opens the store, then either calls Users
 * directly (local login, logout, status) or drives one of the account screens without a window.
 * runScreen is the common harness: it installs a fresh answering CliUi, lets the action start the
 * screen's request and settles the loop. It then reports the notices shown and the final outcome,
 * and fails the run when the outcome is false or was never set. Option values live in shared_ptr
 * storage captured by the callbacks, because CLI11 fills them during parsing and the callbacks run
 * after this function has returned.
 */
#include "CliContext.h"
#include "CliEvents.h"
#include "CliUi.h"
#include "Commands.h"
#include "MakeForms.h"
#include "PasswordInput.h"

#include "account/AccountInput.h"
#include "account/AccountNumber.h"
#include "account/CompleteInformationViewController.h"
#include "account/FindPasswordViewController.h"
#include "account/RegisterUserAccountViewController.h"
#include "account/SetPasswordViewController.h"
#include "account/UserAccountViewController.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Imaging.h"
#include "platform/Text.h"
#include "services/GUIDCreat.h"
#include "store/DB.h"
#include "store/DbManager.h"

namespace morvane::cli {

namespace {

// Status codes other than LoggedIn and Registered all show as logged out.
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
    // The store line names the per-user directory only when DbManager is set to per-user storage.
    const bool perUser = DbManager::useClass() == DbManager::StoreClass::PerUser;
    const std::string store = perUser ? "per-user (documents/user/" + users.userID + ")" : "shared";
    if (ctx.json) {
        // JSON always carries the raw status with its name and the last login's account and IMEI.
        // Human output leaves out an empty nickname or last login and shows "(none)" for a missing
        // account.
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

// What an account screen showed, and how its request ended.
struct ScreenRun {
    // Built with no button, so every dialog a screen raises closes at once, and its done gets the
    // cancel index.
    std::shared_ptr<CliUi> ui = CliUi::answering();
    // Empty until the screen's finished callback runs; an outcome never set counts as a failure.
    std::optional<bool> outcome;
};

// Runs one screen action with a recording Ui until its request has ended; the notices it
// showed are printed (or returned in the JSON document), and a false outcome fails the run.
void runScreen(CliContext& ctx, const std::function<void(ScreenRun&)>& start, const std::string& what,
               nlohmann::json extra = nlohmann::json::object()) {
    ScreenRun run;
    // The new Ui replaces the environment's one, so the messages reported are only those shown
    // from here on.
    env().facilities().ui = run.ui;
    start(run);
    CliEvents::settle();
    env().pool().waitIdle(); // the head picture download, if any
    const bool ok = run.outcome.value_or(false);
    if (ctx.json) {
        // The caller's extra fields, such as the profile sent, are kept, and the result is added
        // to them.
        extra["ok"] = ok;
        extra["messages"] = run.ui->messages;
        extra["status"] = Users::shared().userAccountStatus();
        extra["accountNumber"] = Users::shared().userAccount();
        ctx.printJson(extra);
    } else {
        for (const auto& m : run.ui->messages)
            ctx.out(m);
        if (ok)
            printStatus(ctx, Users::shared());
    }
    // The failure text ends with the last notice shown, if any, e.g. "the login did not succeed:
    // <notice>".
    if (!ok)
        ctx.fail(what + " did not succeed" +
                 (run.ui->messages.empty() ? std::string() : ": " + run.ui->messages.back()));
}

std::optional<PasswordInput> password(CliContext& ctx, bool fromStdin, bool confirm) {
    std::string why;
    auto input = readPassword(fromStdin, confirm, why);
    // A password that cannot be read is a usage error (exit 2), with readPassword's reason as the
    // message.
    if (!input)
        ctx.fail(why, kUsage);
    return input;
}

// Whether the profile screens may open; otherwise the run fails with the screen's notice.
bool profileOpens(CliContext& ctx) {
    // A fresh Ui collects any notice canOpen shows, so its last message becomes the failure text.
    ScreenRun probe;
    env().facilities().ui = probe.ui;
    if (CompleteInformationViewController::canOpen())
        return true;
    // The fixed text is used when canOpen refused without showing a notice.
    ctx.fail(probe.ui->messages.empty() ? "not logged in" : probe.ui->messages.back());
    return false;
}

struct ProfileOptions {
    std::optional<std::string> nickName, displaySignature, email, cardNum, hobby, addr;
    std::optional<std::string> cardType, eduType, jobType, constellation, incomeType, brithday, local;
    std::optional<int> sex, marry;
};

} // namespace

void addAccountCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand(
        "account", "Show the account state; log in, register, recover the password, change the profile, log out");
    // At most one subcommand; with none, the account command's own callback prints the status.
    cmd->require_subcommand(0, 1);

    // Held in a shared_ptr so the callback reads the value CLI11 parsed after this function has
    // returned.
    auto reply = std::make_shared<std::string>();
    auto* login = cmd->add_subcommand("login-local", "Log in locally with a login reply object of the service");
    login->add_option("reply", *reply, "JSON object with id, imei, accountNumber, userInfo, headpic")->required();
    login->callback([&ctx, reply] {
        if (!ctx.openStore())
            return;
        // Parsed without exceptions: malformed text gives a discarded value and is reported like a
        // non-object.
        auto json = nlohmann::json::parse(*reply, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            ctx.fail("the reply is not a JSON object");
            return;
        }
        Users& users = Users::shared();
        // A refused login reports the error that Users keeps and prints no status.
        if (!users.loginFromReply(json)) {
            ctx.fail("login refused: " + users.loginError());
            return;
        }
        env().pool().waitIdle(); // the head picture download, if any
        printStatus(ctx, users);
    });

    // One flag and one number serve several subcommands; since at most one subcommand runs, they
    // never hold values for two at once.
    auto stdinFlag = std::make_shared<bool>(false);
    auto number = std::make_shared<std::string>();

    auto* loginCmd = cmd->add_subcommand("login", "Log in with an account number and password");
    loginCmd->add_option("number", *number, "The account number (the mobile number)")->required();
    loginCmd->add_flag("--password-stdin", *stdinFlag, "Read the password from standard input");
    // The number and flag are captured as shared_ptrs; the password is read only after the store
    // has opened.
    loginCmd->callback([&ctx, number, stdinFlag] {
        if (!ctx.openStore())
            return;
        auto input = password(ctx, *stdinFlag, false);
        if (!input)
            return;
        runScreen(
            ctx,
            [&](ScreenRun& run) {
                auto screen = std::make_shared<UserAccountViewController>();
                screen->accountField = *number;
                screen->passwordField = input->password;
                screen->finished = [&run](bool in) { run.outcome = in; };
                // The click starts the request; runScreen's settle then waits for finished to set
                // the outcome.
                screen->loginClick();
            },
            "the login");
    });

    auto accept = std::make_shared<bool>(false);
    auto* registerCmd = cmd->add_subcommand(
        "register", "Register: send this device's identifier by short message to the service's registration number");
    // Required, so register fails at parsing without it; the screen is then marked as accepted.
    registerCmd->add_flag("--accept-agreement", *accept, "Accept the registration agreement (zq_protocol.html)")
        ->required();
    registerCmd->callback([&ctx] {
        if (!ctx.openStore())
            return;
        // The number to send to comes from the client's settings, and the body is a new GUID; both
        // appear in the output.
        const std::string to = env().settings().get("registerSmsNumber");
        const std::string body = GUIDCreat::guid();
        ScreenRun run;
        env().facilities().ui = run.ui;
        RegisterUserAccountViewController screen;
        screen.agreementAccepted = true;
        std::string outcome;
        screen.finished = [&outcome](const std::string& o) { outcome = o; };
        // The screen reports its outcome as a string, and only "sent" counts as success.
        screen.sendClick();
        CliEvents::settle();
        // JSON output is printed whether or not the message was sent; human output prints the next
        // step only on success.
        if (ctx.json)
            ctx.printJson({{"ok", outcome == "sent"},
                           {"outcome", outcome},
                           {"to", to},
                           {"text", body},
                           {"messages", run.ui->messages}});
        else if (outcome == "sent") {
            ctx.out("short message to " + to + ": " + body);
            ctx.out("next: morvaneqr account set-password");
        }
        if (outcome != "sent")
            ctx.fail("the short message was not sent" +
                     (run.ui->messages.empty() ? std::string() : ": " + run.ui->messages.back()));
    });

    auto* setCmd = cmd->add_subcommand(
        "set-password", "Set the password of this device's registration; the account number follows by the poll");
    // Here the flag also reads a confirmation line, because confirm is true below.
    setCmd->add_flag("--password-stdin", *stdinFlag, "Read the password (and a confirmation line) from standard input");
    setCmd->callback([&ctx, stdinFlag] {
        if (!ctx.openStore())
            return;
        auto input = password(ctx, *stdinFlag, true);
        if (!input)
            return;
        runScreen(
            ctx,
            [&](ScreenRun& run) {
                auto screen = std::make_shared<SetPasswordViewController>();
                screen->passwordField = input->password;
                screen->confirmField = input->confirmation;
                // The command asks once, with `account poll`, instead of waiting here.
                screen->finished = [&run](bool pending) {
                    // A registration left pending counts as success; the account number is fetched
                    // later by the poll command.
                    run.outcome = pending;
                    AccountNumber::stop();
                };
                screen->doneClick();
            },
            "the registration");
    });

    auto* pollCmd = cmd->add_subcommand("poll", "Ask the service once whether the registration has its number");
    pollCmd->callback([&ctx] {
        if (!ctx.openStore())
            return;
        runScreen(
            ctx,
            [](ScreenRun& run) {
                // With nothing pending no request is made, the outcome stays unset and the run
                // fails with this message.
                if (!AccountNumber::pending()) {
                    run.ui->messages.push_back("no registration waits for its account number");
                    return;
                }
                // Only a number actually returned counts as success; an empty answer is a failed
                // poll.
                AccountNumber::checkOnce([&run](std::optional<std::string> found) { run.outcome = found.has_value(); });
            },
            "the poll");
    });

    auto* findCmd = cmd->add_subcommand("find-password", "Ask for a check code by short message to recover a password");
    findCmd->add_option("number", *number, "The account number")->required();
    findCmd->callback([&ctx, number] {
        if (!ctx.openStore())
            return;
        runScreen(
            ctx,
            [&](ScreenRun& run) {
                auto screen = std::make_shared<FindPasswordViewController>();
                screen->phoneField = *number;
                screen->finished = [&run](bool next) { run.outcome = next; };
                screen->nextClick();
            },
            "the check code request");
    });

    auto code = std::make_shared<std::string>();
    // Both the code and the new password are needed, since the reset logs the user in.
    auto* resetCmd = cmd->add_subcommand("reset-password", "Check the code and set a new password (logs in)");
    resetCmd->add_option("number", *number, "The account number")->required();
    resetCmd->add_option("--code", *code, "The check code of the short message")->required();
    resetCmd->add_flag("--password-stdin", *stdinFlag,
                       "Read the password (and a confirmation line) from standard input");
    resetCmd->callback([&ctx, number, code, stdinFlag] {
        if (!ctx.openStore())
            return;
        auto input = password(ctx, *stdinFlag, true);
        if (!input)
            return;
        runScreen(
            ctx,
            [&](ScreenRun& run) {
                // The code check runs first, and only a passed check goes on to the reset screen;
                // a failed check ends with a false outcome.
                auto check = std::make_shared<ValidatePwdViewController>(*number);
                check->codeField = *code;
                check->finished = [&run, number, input](bool checked) {
                    if (!checked) {
                        run.outcome = false;
                        return;
                    }
                    auto reset = std::make_shared<ResetPwdViewController>(*number);
                    reset->passwordField = input->password;
                    reset->confirmField = input->confirmation;
                    reset->finished = [&run](bool in) { run.outcome = in; };
                    reset->doneClick();
                };
                check->checkClick();
            },
            "the password reset");
    });

    // Every profile option is optional, and only those given change the screen's fields.
    auto profile = std::make_shared<ProfileOptions>();
    auto* profileCmd = cmd->add_subcommand("profile", "Change the profile and upload it");
    profileCmd->add_option("--nickname", profile->nickName, "Nickname (display length 12)");
    profileCmd->add_option("--signature", profile->displaySignature, "Signature (display length 50)");
    profileCmd->add_option("--email", profile->email, "E-mail address (display length 50)");
    profileCmd->add_option("--id-number", profile->cardNum, "Identity document number");
    profileCmd->add_option("--hobby", profile->hobby, "Hobbies");
    profileCmd->add_option("--address", profile->addr, "Address (display length 50)");
    profileCmd->add_option("--card-type", profile->cardType, "身份证, 军官证, 学生证, 护照 or 警官证");
    profileCmd->add_option("--education", profile->eduType, "小学, 中学, 大学 or 大学以上");
    profileCmd->add_option("--occupation", profile->jobType, "待业人员, 学生, 军人, 公务员, 事业单位人员 or 打工族");
    profileCmd->add_option("--constellation", profile->constellation, "白羊座 ... 双鱼座");
    profileCmd->add_option("--income", profile->incomeType, "2000-3000以下 ... 10000以上");
    profileCmd->add_option("--birthday", profile->brithday, "yyyy-MM-dd");
    profileCmd->add_option("--location", profile->local, "Region: the parent region's name and the region's name");
    // Values other than 0 or 1 are refused during parsing, before the callback runs.
    profileCmd->add_option("--sex", profile->sex, "0 or 1")->check(CLI::Range(0, 1));
    profileCmd->add_option("--married", profile->marry, "0 or 1")->check(CLI::Range(0, 1));
    profileCmd->callback([&ctx, profile] {
        // profileOpens runs only after the store has opened; a refusal ends the command with the
        // screen's notice.
        if (!ctx.openStore() || !profileOpens(ctx))
            return;
        // The screen comes from make(), so fields whose options were not given keep the values it
        // starts with.
        auto screen = CompleteInformationViewController::make();
        using F = CompleteInformationViewController::Field;
        // Each row binds an option to the screen field it fills, the kind whose limit applies and
        // the option name for the error message.
        const std::tuple<const std::optional<std::string>*, std::string*, F, const char*> fields[] = {
            {&profile->nickName, &screen->nickName, F::NickName, "--nickname"},
            {&profile->displaySignature, &screen->displaySignature, F::DisplaySignature, "--signature"},
            {&profile->email, &screen->email, F::Email, "--email"},
            {&profile->addr, &screen->addr, F::Address, "--address"},
            {&profile->cardNum, &screen->cardNum, F::Other, "--id-number"},
            {&profile->hobby, &screen->hobby, F::Other, "--hobby"},
            {&profile->cardType, &screen->cardType, F::Other, "--card-type"},
            {&profile->eduType, &screen->eduType, F::Other, "--education"},
            {&profile->jobType, &screen->jobType, F::Other, "--occupation"},
            {&profile->constellation, &screen->constellation, F::Other, "--constellation"},
            {&profile->incomeType, &screen->incomeType, F::Other, "--income"},
            {&profile->brithday, &screen->brithday, F::Other, "--birthday"},
            {&profile->local, &screen->local, F::Other, "--location"}};
        for (const auto& [given, field, kind, name] : fields) {
            // Options not given are skipped, leaving that field as make() set it.
            if (!*given)
                continue;
            // The field takes text while its display length is under its limit.
            if (text::convertToInt(**given) > CompleteInformationViewController::limit(kind)) {
                // The first field over its limit stops the command as a usage error before
                // anything is uploaded.
                ctx.fail(std::string(name) + " is longer than the field takes (display length " +
                             std::to_string(CompleteInformationViewController::limit(kind)) + ")",
                         kUsage);
                return;
            }
            *field = **given;
        }
        // sex and marry have no length limit and are copied as given.
        if (profile->sex)
            screen->sex = *profile->sex;
        if (profile->marry)
            screen->marry = *profile->marry;
        // The profile reported is infoMap() taken after the fields are filled and before the
        // upload starts.
        runScreen(ctx,
                  [&](ScreenRun& run) {
                      screen->finished = [&run](bool ok) { run.outcome = ok; };
                      screen->uploadClick();
                  },
                  "the profile upload", {{"profile", screen->infoMap()}});
    });

    auto picture = std::make_shared<std::string>();
    auto* headCmd = cmd->add_subcommand("head-picture", "Upload a head picture (scaled to 150 × 150, PNG)");
    // CLI11 refuses a path that is not an existing file before the callback runs.
    headCmd->add_option("file", *picture, "A PNG or JPEG picture")->required()->check(CLI::ExistingFile);
    headCmd->callback([&ctx, picture] {
        if (!ctx.openStore() || !profileOpens(ctx))
            return;
        // The file is decoded before any screen is made, so an unreadable picture ends the command
        // at this point.
        auto loaded = imaging::readFile(*picture);
        if (!loaded) {
            ctx.fail("the picture cannot be read: " + loaded.error);
            return;
        }
        runScreen(
            ctx,
            [&](ScreenRun& run) {
                CompleteInformationViewController screen;
                screen.finished = [&run](bool ok) { run.outcome = ok; };
                screen.uploadHeadPicture(*loaded.image);
            },
            "the head picture upload");
    });

    auto* logout = cmd->add_subcommand("logout", "Log out (the user's records stay on this device)");
    logout->callback([&ctx] {
        if (!ctx.openStore())
            return;
        Users& users = Users::shared();
        // A failed logout reports the error that Users keeps and skips the settle.
        if (!users.logout()) {
            ctx.fail("logout failed: " + users.loginError());
            return;
        }
        CliEvents::settle(); // the service's end of the identity
        printStatus(ctx, users);
    });

    cmd->callback([&ctx, cmd] {
        // Skipped when a subcommand was given, since that subcommand reports for itself.
        if (!cmd->get_subcommands().empty())
            return;
        if (!ctx.openStore())
            return;
        printStatus(ctx, Users::shared());
    });
}

} // namespace morvane::cli
