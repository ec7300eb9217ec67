/*
 * Registers the "update" subcommand, which runs one update cycle of the shared UpdateThreads
 * worker. The callback checks an optional --service address, or otherwise the stored one, then
 * enters the client and points the worker at the given base. It drives the run loop until the
 * cycle ends, cancelling it at the timeout, and then lets the remaining work finish within what is
 * left of the deadline. The address is written to the preferences only after a successful outcome.
 * A summary of versions, changes and cache extensions is printed, and a timeout or an unsuccessful
 * outcome sets the failure code.
 */
#include "CliContext.h"
#include "Commands.h"

#include "platform/Environment.h"
#include "platform/Regex.h"
#include "update/ResourceCache.h"
#include "update/UpdateThreads.h"

#include <algorithm>

namespace morvane::cli {

namespace {
struct UpdateOptions {
    std::string service;
    int timeout = 300;
};

} // namespace

void addUpdateCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("update", "Run one update cycle: check the service, import, switch the caches");
    auto opts = std::make_shared<UpdateOptions>();
    cmd->add_option("--service", opts->service, "Service address, e.g. http://127.0.0.1:8418 (remembered)");
    cmd->add_option("--timeout", opts->timeout, "Give up after this many seconds (default 300)")
        ->check(CLI::PositiveNumber);
    cmd->callback([&ctx, opts] {
        ctx.openEnvironment();
        // The address given here is used for this cycle and remembered only once the
        // cycle has succeeded: a mistyped or dead address does not stick.
        std::string service;
        if (!opts->service.empty()) {
            auto m = Regex::firstMatch("^http://([A-Za-z0-9.\\-]+(:[0-9]{1,5})?|\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?)/?$",
                                       opts->service);
            if (!m) {
                ctx.fail("--service takes an address such as http://127.0.0.1:8418", kUsage);
                return;
            }
            service = m->groups[1];
        } else if (std::string problem = env().settings().serviceHostProblem(); !problem.empty()) {
            ctx.fail(problem);
            return;
        }
        ctx.enterClient();
        // enterClient reports its failure through exitCode, which is checked here.
        if (ctx.exitCode != kOk)
            return;

        auto& worker = UpdateThreads::shared();
        // The scheme is put back on the validated host; an empty string is passed when --service
        // was not given.
        worker.setServiceBase(service.empty() ? "" : "http://" + service);
        const int versionBefore = ResourceCache::localVersion();
        const std::string mainBefore = env().preferences().getString(ResourceCache::kMainExt);
        // Progress lines appear only in text mode, showing downloads done out of started, so the
        // JSON output stays a single object.
        if (!ctx.json)
            worker.setDownloadObserver([&ctx](const std::string& address, bool ok, int done, int started) {
                ctx.out("  [" + std::to_string(done) + "/" + std::to_string(started) + "] " +
                        (ok ? "stored  " : "FAILED  ") + address);
            });
        // The deadline covers the cycle up to its switch. Reached before, the cycle is
        // stopped there and the caches in use stay; reached after, the switch stands and
        // only the copy that levels the spare cache is left for the next run.
        const int64_t deadline = env().clock().nowMs() + int64_t(opts->timeout) * 1000;
        worker.run();
        // The first wait may use the whole timeout. If the cycle is still running then, it is
        // cancelled before its switch.
        const bool ended = env().loop().runUntil([&] { return !worker.cycleRunning(); }, int64_t(opts->timeout) * 1000);
        if (!ended)
            worker.cancel();
        else
            env().loop().runUntil([&] { return !worker.busy(); },
                                  std::max<int64_t>(0, deadline - env().clock().nowMs()));
        // Cleared because the observer captures ctx by reference and must not outlive this
        // callback.
        worker.setDownloadObserver(nullptr);
        // The address is remembered only when one was given and the outcome succeeded. A failed
        // write fails the command, but the summary is still printed.
        if (!service.empty() && UpdateThreads::succeeded(worker.lastOutcome()) &&
            !env().preferences().set("settings.serviceHost", service))
            ctx.fail("the service address could not be remembered: the preferences cannot be written");

        const auto outcome = worker.lastOutcome();
        const auto& changes = worker.lastChanges();
        const std::string mainNow = env().preferences().getString(ResourceCache::kMainExt);
        // "timed-out" appears only when the first wait ran out; a cycle that ended reports its own
        // outcome even if the later copy did not finish.
        nlohmann::json summary = {{"outcome", ended ? UpdateThreads::outcomeName(outcome) : "timed-out"},
                                  {"service", worker.serviceBase()},
                                  {"versionBefore", versionBefore},
                                  {"versionAfter", ResourceCache::localVersion()},
                                  {"serviceVersion", worker.remoteVersion()},
                                  {"rules", changes.rules},
                                  {"childPatterns", changes.childPatterns},
                                  {"replacements", changes.replacements},
                                  {"resourcesStored", changes.stored},
                                  {"resourcesFailed", changes.failed},
                                  {"resourcesSkipped", changes.skipped},
                                  {"mainextBefore", mainBefore},
                                  {"mainext", mainNow},
                                  {"spareLevel", env().preferences().getBool(ResourceCache::kSyncFlag)},
                                  {"slowPatterns", changes.slowPatterns}};
        if (!worker.lastError().empty())
            summary["error"] = worker.lastError();
        if (ctx.json) {
            ctx.printJson(summary);
        } else {
            ctx.out(std::string("update: ") + summary["outcome"].get<std::string>() + " (rule set " +
                    std::to_string(versionBefore) + " -> " + std::to_string(summary["versionAfter"].get<int>()) +
                    ", service " + std::to_string(worker.remoteVersion()) + ")");
            // The change counts are printed only for the Switched and ImportFailed outcomes.
            if (outcome == UpdateThreads::Outcome::Switched || outcome == UpdateThreads::Outcome::ImportFailed)
                ctx.out("  rules " + std::to_string(changes.rules) + ", child patterns " +
                        std::to_string(changes.childPatterns) + ", replacements " +
                        std::to_string(changes.replacements) + "; resources stored " + std::to_string(changes.stored) +
                        ", failed " + std::to_string(changes.failed) + ", already current " +
                        std::to_string(changes.skipped));
            ctx.out("  mainext now \"" + mainNow + "\" (" + ResourceCache::wap(mainNow).string() + ")" +
                    (summary["spareLevel"].get<bool>() ? "" : "; the spare cache is copied at the next run"));
            for (const auto& id : changes.slowPatterns)
                ctx.out("  rule " + id + ": its pattern backtracks without bound (skipped where it runs too long)");
            if (!ended)
                ctx.out("  stopped after " + std::to_string(opts->timeout) +
                        " s, before the switch: the caches in use are unchanged");
            if (!worker.lastError().empty())
                ctx.out("  error: " + worker.lastError());
        }
        // The failure code is set both for a timeout and for any outcome that
        // UpdateThreads::succeeded rejects.
        if (!ended || !UpdateThreads::succeeded(outcome))
            ctx.exitCode = kFailed;
    });
}

} // namespace morvane::cli
