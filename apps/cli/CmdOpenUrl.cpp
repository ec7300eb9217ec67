// morvaneqr open-url [URL]: an address another program hands the client (the desktop
// entry runs it for the client's schemes, and without an address from the menu). The
// running shell of this user and home takes it; when none runs, a shell starts with it.
// Without an address the running shell is shown, or one starts. --no-shell takes a
// payment's return in this process.
#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"
#include "ShellRun.h"

#include "bridge/Url.h"
#include "shop/QrPayOrder.h"

namespace morvane::cli {

namespace {

struct OpenUrlOptions {
    std::string address;
    bool noShell = false;
    ShellOptions shell;
};

// The payment's return without a window: what the shop view does is printed.
void takeHere(CliContext& ctx, const std::string& address) {
    if (url::scheme(address) != QrPayOrder::kScheme) {
        ctx.fail("without a shell only \"morvaneshop\" addresses are taken: " + address, kUsage);
        return;
    }
    ctx.enterClient();
    CliEvents events(ctx, {});
    events.install();
    const bool handled = QrPayOrder::shared().handleOpenURL(address);
    CliEvents::settle();
    if (ctx.json)
        ctx.printJson(events.events());
    if (!handled)
        ctx.fail("the address carries no payment result (its host must be \"safepay\" with a resultStatus)");
}

} // namespace

void addOpenUrlCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand(
        "open-url", "Hand an address to the client (tavo, morvaneshop, client...): to the shell running for this "
                    "home, else to a new shell");
    auto o = std::make_shared<OpenUrlOptions>();
    cmd->add_option("url", o->address, "The address, e.g. 'tavo://http://example.com' (none: just the shell)");
    cmd->add_flag("--no-shell", o->noShell,
                  "Take a payment's return (morvaneshop) in this process, printing what the shop view does");
    cmd->add_option("--port", o->shell.port, "Port of a shell started for the address (default any free port)")
        ->check(CLI::Range(0, 65535));
    cmd->add_flag("--no-browser", o->shell.noBrowser, "A shell started for the address opens no browser");
    cmd->callback([&ctx, o] {
        if (o->noShell) {
            takeHere(ctx, o->address);
            return;
        }
        if (!o->address.empty())
            o->shell.openUrl = o->address;
        runShell(ctx, o->shell);
    });
}

} // namespace morvane::cli
