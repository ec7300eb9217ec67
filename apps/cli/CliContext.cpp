/*
 * Brings a command's client up in stages. openEnvironment installs the environment for the chosen
 * home. enterClient launches the client, runs the first-run install when the resource cache needs
 * one and reloads the rule lists. openStore then opens the shared database. Each stage calls the
 * one before it, so a command calls only the deepest stage it needs, and failures are reported
 * through fail() and exitCode.
 */
#include "CliContext.h"

#include "app/Launch.h"
#include "platform/DiskFault.h"
#include "platform/Environment.h"
#include "scanresult/RuleLists.h"
#include "store/DB.h"
#include "store/Database.h"
#include "update/ResourceCache.h"
#include "update/ResourceCopy.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace morvane::cli {

void CliContext::openEnvironment() {
    // When an environment is already current it is kept, and the fault settings below are not read
    // again.
    if (Environment::hasCurrent())
        return;
    // Fault injection for tests: the process stops after this many database writes, as if
    // it had been killed there.
    if (const char* after = std::getenv("MORVANEQR_WRITE_FAULT_AFTER"); after && *after)
        Database::setWriteFaultAfter(std::atoi(after));
    // And a full disk: every file and database write fails from the start.
    if (const char* full = std::getenv("MORVANEQR_DISK_FULL"); full && std::string_view(full) == "1")
        DiskFault::setFull(true);
    // An empty home means none was chosen, so Paths::resolve gets nullopt; otherwise the given
    // home is passed on.
    installClient(Paths::resolve(home.empty() ? std::nullopt : std::optional<std::string>(home)));
}

namespace {
// Shows the install progress as the client's loading bar does: "已加载N%", hidden at 100%.
class InstallProgress : public ResourceCopyDelegate {
public:
    explicit InstallProgress(bool show) : show_(show) {}
    void changeProgress(double ratio) override {
        // Truncated, so 0.999 shows 99 and only a ratio of 1.0 or more reaches the clearing
        // branch. Repeated percents are dropped, so the terminal is written only when the number
        // changes.
        const int percent = int(ratio * 100);
        if (!show_ || percent == last_)
            return;
        last_ = percent;
        // At 100 the carriage return and the ANSI erase-line sequence remove the bar, leaving an
        // empty line.
        if (percent >= 100)
            std::printf("\r\033[K");
        else
            std::printf("\r已加载%d%%", percent);
        std::fflush(stdout);
    }
    void resourceCopyFinish() override {
        // runInstall's loop waits on this flag. The 1.0 call clears the bar even when no earlier
        // report reached 100.
        finished = true;
        changeProgress(1.0);
    }
    bool finished = false;

private:
    bool show_;
    int last_ = -1;
};
} // namespace

Outcome<void> CliContext::runInstall() {
    openEnvironment();
    // The bar shows only for human output on a terminal, so piped or JSON output gets no
    // carriage-return lines.
    InstallProgress progress(!json && ::isatty(STDOUT_FILENO));
    auto job = ResourceCopy::install(&progress);
    // Waits at most 600000 ms. The flag, not the job, decides whether the wait ended in time.
    env().loop().runUntil([&] { return progress.finished; }, 600000);
    if (!progress.finished)
        return Outcome<void>::failure("it did not finish within ten minutes");
    if (!job->succeeded())
        return Outcome<void>::failure(job->error().empty() ? "the install failed" : job->error());
    return {};
}

void CliContext::enterClient() {
    openEnvironment();
    // Checked after openEnvironment, so calls from later stages launch the client only once per
    // context.
    if (entered)
        return;
    // Set before the launch and the install, so a failed install is not tried again by a later
    // call in the same run.
    entered = true;
    launch(LaunchDepth::Client);
    if (ResourceCache::isInstallNeeded()) {
        if (auto installed = runInstall(); !installed) {
            fail("the first-run install did not finish: " + installed.error());
            return;
        }
    }
    RuleLists::shared().reload();
}

bool CliContext::openStore() {
    enterClient();
    if (exitCode != 0)
        return false;
    if (!DB::open()) {
        fail("the shared database cannot be opened in " + env().paths().documents.string());
        return false;
    }
    return true;
}

} // namespace morvane::cli
