#include "CliContext.h"
#include "CliEvents.h"
#include "CliUi.h"
#include "Commands.h"

#include "app/Launch.h"
#include "app/MorvaneQRAppDelegate.h"
#include "platform/Environment.h"
#include "platform/Launcher.h"
#include "platform/linux/LinuxLauncher.h"
#include "scanresult/RuleLists.h"
#include "update/ClientEntry.h"
#include "update/ResourceCache.h"
#include "update/UpdateThreads.h"

#include <algorithm>

namespace morvane::cli {

namespace {
// Shared through a shared_ptr between CLI11's parsing and the callback, so the parsed values still
// exist when the callback runs after addStartCommand has returned.
struct StartOptions {
    std::vector<std::string> answers;
    // Seconds, checked positive by CLI::PositiveNumber; the callback multiplies it into int64
    // milliseconds, so 300 becomes a 300000 ms wait.
    int timeout = 300;
};

// The address the launch opens outside (the new version's), kept for the summary.
class StartLauncher : public Launcher {
public:
    explicit StartLauncher(std::optional<std::string>& opened)
        : opened_(opened), real_("xdg-open", [](const std::string&) {}) {}
    // The address is recorded before the open is attempted, so the summary shows it even when
    // xdg-open fails.
    bool openURL(const std::string& url) override {
        opened_ = url;
        return real_.openURL(url);
    }
    // Only forwarded: a check does not count as an opened address.
    bool canOpenURL(const std::string& url) override { return real_.canOpenURL(url); }

private:
    std::optional<std::string>& opened_;
    LinuxLauncher real_;
};

// NotSent and Waiting fall out of the switch to "unanswered": the check had no answer when the
// summary was built.
const char* checkName(ClientEntry::Check check) {
    switch (check) {
    case ClientEntry::Check::Current:
        return "current";
    case ClientEntry::Check::Offered:
        return "offered";
    case ClientEntry::Check::Failed:
        return "failed";
    case ClientEntry::Check::NotSent:
    case ClientEntry::Check::Waiting:
        break;
    }
    return "unanswered";
}
} // namespace

void addStartCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd =
        app.add_subcommand("start", "Start the client as its launch does: install when needed, load the rules, run one "
                                    "update cycle and ask the service whether a newer client exists");
    auto opts = std::make_shared<StartOptions>();
    cmd->add_option("--answer", opts->answers, "Button for the version dialog (更新 or 取消)");
    cmd->add_option("--timeout", opts->timeout, "Give up waiting after this many seconds (default 300)")
        ->check(CLI::PositiveNumber);
    cmd->callback([&ctx, opts] {
        ctx.openEnvironment();
        ctx.entered = true;
        // True only when an install was needed; a failed install ends the command before anything
        // is launched or printed.
        const bool installed = ResourceCache::isInstallNeeded();
        if (installed) {
            if (auto done = ctx.runInstall(); !done) {
                ctx.fail("the first-run install did not finish: " + done.error());
                return;
            }
        }
        // What the launch shows: the tab it selects, the version dialog (answered from
        // --answer, else asked at a terminal, otherwise closed without a choice) and the
        // address it opens.
        // Answers only: the events' recorders are not installed.
        auto answers = std::make_shared<CliEvents>(ctx, opts->answers);
        auto screen = std::make_shared<CliUi>([answers](const std::string& kind, const std::string& title,
                                                        const std::string& message,
                                                        const std::vector<std::string>& buttons, std::string& chosen) {
            return answers->answerDialog(kind + " \"" + title + "\"", message, buttons, chosen);
        });
        screen->closedIndex = -1;
        std::optional<std::string> opened;
        // Both facilities are replaced before launch() so that the launch's dialogs, tab choice
        // and outside addresses reach the recorders instead of a real screen.
        env().facilities().ui = screen;
        env().facilities().launcher = std::make_shared<StartLauncher>(opened);

        // The launch itself, as the application starts: the install above already ran
        // with its progress bar, so the launch enters at once.
        auto& worker = UpdateThreads::shared();
        MorvaneQRAppDelegate& app = launch(LaunchDepth::Application);
        const ClientEntry& entry = app.rootViewController->entry;
        // Both conditions must hold: an idle worker alone could still leave the version dialog
        // pending. With --timeout 300 the wait gives up after 300000 ms and ended is false.
        const bool ended = env().loop().runUntil([&] { return !worker.busy() && entry.versionCheckDone(); },
                                                 int64_t(opts->timeout) * 1000);

        // "update" keeps the worker's real outcome whenever the wait ended or no cycle is running;
        // it reads "timed-out" only when a cycle was still in progress at the deadline.
        nlohmann::json summary = {{"installed", installed},
                                  {"qrcodeRules", RuleLists::shared().QrCode_Array()->size()},
                                  {"onedcodeRules", RuleLists::shared().OneDCode_Array()->size()},
                                  {"update", ended || !worker.cycleRunning()
                                                 ? UpdateThreads::outcomeName(worker.lastOutcome())
                                                 : "timed-out"},
                                  {"ruleSetVersion", ResourceCache::localVersion()},
                                  {"mainext", env().preferences().getString(ResourceCache::kMainExt)},
                                  {"versionCheck", checkName(entry.versionCheck())},
                                  {"tab", screen->tab ? nlohmann::json(*screen->tab) : nlohmann::json()},
                                  {"dialog", screen->dialog},
                                  {"opened", opened ? nlohmann::json(*opened) : nlohmann::json()},
                                  {"launch", app.launchReport()}};
        if (!worker.lastError().empty())
            summary["updateError"] = worker.lastError();
        if (ctx.json) {
            ctx.printJson(summary);
        } else {
            ctx.out(installed ? "start: installed the rules and pages from the package" : "start: entered");
            ctx.out("rules: " + summary["qrcodeRules"].dump() + " qrcode, " + summary["onedcodeRules"].dump() +
                    " onedcode (cache \"" + summary["mainext"].get<std::string>() + "\")");
            ctx.out("update: " + summary["update"].get<std::string>() + " (rule set " +
                    std::to_string(ResourceCache::localVersion()) + ", service " +
                    std::to_string(worker.remoteVersion()) + ")" +
                    (worker.lastError().empty() ? "" : " " + worker.lastError()));
            ctx.out(std::string("version check: ") + checkName(entry.versionCheck()));
            if (!screen->dialog.is_null()) {
                const std::string buttons = joined(screen->dialog["buttons"].get<std::vector<std::string>>());
                // An empty answer means the dialog closed without a button and is printed as "(no
                // answer)".
                const std::string answer = screen->dialog["answer"];
                ctx.out("dialog \"" + screen->dialog["title"].get<std::string>() + "\" \"" +
                        screen->dialog["message"].get<std::string>() + "\" [" + buttons + "] -> " +
                        (answer.empty() ? "(no answer)" : answer));
            }
            if (opened)
                ctx.out("open " + *opened);
            if (screen->tab)
                ctx.out("tab " + std::to_string(*screen->tab) +
                        (*screen->tab == ClientEntry::kCameraTab ? " (camera)" : ""));
        }
        // Only the wait running out sets the failure code; a failed update outcome or a failed
        // version check is reported in the summary but still exits normally.
        if (!ended)
            ctx.exitCode = kFailed;
    });
}

} // namespace morvane::cli
