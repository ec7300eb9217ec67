/*
 * Adds the "version" subcommand, which prints the client version and channel as text or JSON. With
 * --check it opens the client environment, installs a UI that answers dialogs with the --answer
 * text, runs the update check and lets its events settle, then reports the reply and the messages
 * the UI collected.
 */
#include "CliContext.h"
#include "CliEvents.h"
#include "CliUi.h"
#include "Commands.h"
#include "MakeForms.h"

#include "platform/Environment.h"
#include "services/ClientVersion.h"
#include "update/UpdateApp.h"

namespace morvane::cli {

namespace {
// Asks the service whether a newer client exists; "--answer 更新" opens its address.
void checkVersion(CliContext& ctx, const std::string& answer) {
    // The environment must be open before its facilities can be replaced below.
    ctx.openEnvironment();
    auto ui = CliUi::answering(answer);
    // Installed before the check, so any dialog the check raises is answered from `answer` and its
    // text is kept in ui->messages.
    env().facilities().ui = ui;
    std::optional<UpdateApp::Reply> reply;
    bool answered = false;
    // The callback only stores what it gets; the values are read after settle(), which lets
    // pending events run so the callback can fire.
    UpdateApp().check([&](const UpdateApp::Reply& r, bool got) {
        reply = r;
        answered = got;
    });
    CliEvents::settle();
    // A missing reply and an unanswered one both fail, with the last message the UI recorded when
    // there is one.
    if (!reply || !answered)
        return ctx.fail(ui->messages.empty() ? "the version check got no answer" : ui->messages.back());
    if (ctx.json) {
        ctx.printJson({{"appVersion", kAppVersion},
                       {"newer", reply->result},
                       {"tips", reply->tips},
                       {"url", reply->url},
                       {"forceUpdate", reply->forceUpdate},
                       {"messages", ui->messages}});
        return;
    }
    for (const auto& m : ui->messages)
        ctx.out(m);
    if (reply->result && !reply->url.empty())
        ctx.out("url: " + reply->url);
}
} // namespace

void addVersionCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("version", "Print the client version; --check asks the service for a newer one");
    // The option storage is held in shared pointers so it outlives this function; the callback
    // copies them, while ctx is taken by reference and must outlive parsing.
    auto check = std::make_shared<bool>(false);
    auto answer = std::make_shared<std::string>();
    cmd->add_flag("--check", *check, "Ask the service whether a newer version exists");
    cmd->add_option("--answer", *answer, "With --check: \"更新\" opens the new version's address");
    cmd->callback([&ctx, check, answer] {
        if (*check)
            return checkVersion(ctx, *answer);
        if (ctx.json)
            ctx.printJson({{"appVersion", kAppVersion}, {"channel", kChannel}});
        else
            ctx.out(std::string("morvaneqr ") + kAppVersion + " (" + kChannel + ")");
    });
}

} // namespace morvane::cli
