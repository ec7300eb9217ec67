#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"

#include "platform/Environment.h"
#include "platform/Launcher.h"
#include "platform/linux/LinuxLauncher.h"
#include "scanresult/RuleLists.h"
#include "shell/MorvaneQRAppDelegate.h"
#include "update/ClientEntry.h"
#include "update/ResourceCache.h"
#include "update/UpdateThreads.h"

#include <algorithm>

namespace morvane::cli {

namespace {
struct StartOptions {
    std::vector<std::string> answers;
    int timeout = 300;
};

// What the launch shows: the tab it selects, the version dialog (answered from --answer,
// else asked at a terminal, otherwise closed without a choice) and the address it opens.
struct StartScreen : NullUi {
    StartScreen(CliContext& ctx, std::vector<std::string> answers) : events(ctx, std::move(answers)) {}
    CliEvents events; // answers only: its recorders are not installed
    std::optional<int> tab;
    nlohmann::json dialog;
    std::optional<std::string> opened;

    void selectTab(int index) override { tab = index; }
    void alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
               const std::vector<std::string>& others, std::function<void(int)> done) override {
        std::vector<std::string> buttons;
        if (cancel)
            buttons.push_back(*cancel);
        buttons.insert(buttons.end(), others.begin(), others.end());
        std::string chosen;
        const int index = events.answerDialog("dialog \"" + title + "\"", message, buttons, chosen).value_or(-1);
        dialog = {{"title", title}, {"message", message}, {"buttons", buttons}, {"answer", chosen}};
        if (done)
            done(index);
    }
};

class StartLauncher : public Launcher {
public:
    explicit StartLauncher(StartScreen& screen) : screen_(screen), real_("xdg-open", [](const std::string&) {}) {}
    bool openURL(const std::string& url) override {
        screen_.opened = url;
        return real_.openURL(url);
    }
    bool canOpenURL(const std::string& url) override { return real_.canOpenURL(url); }

private:
    StartScreen& screen_;
    LinuxLauncher real_;
};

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
        const bool installed = ResourceCache::isInstallNeeded();
        if (installed && !ctx.runInstall()) {
            ctx.fail("the first-run install did not finish");
            return;
        }
        auto screen = std::make_shared<StartScreen>(ctx, opts->answers);
        env().setUi(screen);
        Launcher::setShared(std::make_shared<StartLauncher>(*screen));

        // The launch itself, as the application starts: the install above already ran
        // with its progress bar, so the launch enters at once.
        auto& worker = UpdateThreads::shared();
        MorvaneQRAppDelegate app;
        app.didFinishLaunching();
        const ClientEntry& entry = app.rootViewController->entry;
        const bool ended = env().loop().runUntil([&] { return !worker.busy() && entry.versionCheckDone(); },
                                                 int64_t(opts->timeout) * 1000);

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
                                  {"opened", screen->opened ? nlohmann::json(*screen->opened) : nlohmann::json()}};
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
                const std::string answer = screen->dialog["answer"];
                ctx.out("dialog \"" + screen->dialog["title"].get<std::string>() + "\" \"" +
                        screen->dialog["message"].get<std::string>() + "\" [" + buttons + "] -> " +
                        (answer.empty() ? "(no answer)" : answer));
            }
            if (screen->opened)
                ctx.out("open " + *screen->opened);
            if (screen->tab)
                ctx.out("tab " + std::to_string(*screen->tab) +
                        (*screen->tab == ClientEntry::kCameraTab ? " (camera)" : ""));
        }
        if (!ended)
            ctx.exitCode = kFailed;
    });
}

} // namespace morvane::cli
