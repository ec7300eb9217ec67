#include "CliContext.h"
#include "Commands.h"

#include "platform/Environment.h"
#include "platform/Regex.h"
#include "update/ResourceCache.h"
#include "update/UpdateThreads.h"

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
        if (!opts->service.empty()) {
            auto m = Regex::firstMatch("^http://([A-Za-z0-9.\\-]+(:[0-9]{1,5})?|\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?)/?$",
                                       opts->service);
            if (!m) {
                ctx.fail("--service takes an address such as http://127.0.0.1:8418", kUsage);
                return;
            }
            env().preferences().set("settings.serviceHost", m->groups[1]);
        }
        ctx.enterClient();
        if (ctx.exitCode != kOk)
            return;

        auto& worker = UpdateThreads::shared();
        const int versionBefore = ResourceCache::localVersion();
        const std::string mainBefore = env().preferences().getString(ResourceCache::kMainExt);
        if (!ctx.json)
            worker.setDownloadObserver([&ctx](const std::string& address, bool ok, int done, int started) {
                ctx.out("  [" + std::to_string(done) + "/" + std::to_string(started) + "] " +
                        (ok ? "stored  " : "FAILED  ") + address);
            });
        worker.run();
        const bool ended = env().loop().runUntil([&] { return !worker.busy(); }, int64_t(opts->timeout) * 1000);
        worker.setDownloadObserver(nullptr);

        const auto outcome = worker.lastOutcome();
        const auto& changes = worker.lastChanges();
        const std::string mainNow = env().preferences().getString(ResourceCache::kMainExt);
        nlohmann::json summary = {{"outcome", ended ? UpdateThreads::outcomeName(outcome) : "timed-out"},
                                  {"service", env().settings().serviceBase()},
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
                                  {"spareLevel", env().preferences().getBool(ResourceCache::kSyncFlag)}};
        if (!worker.lastError().empty())
            summary["error"] = worker.lastError();
        if (ctx.json) {
            ctx.printJson(summary);
        } else {
            ctx.out(std::string("update: ") + summary["outcome"].get<std::string>() + " (rule set " +
                    std::to_string(versionBefore) + " -> " + std::to_string(summary["versionAfter"].get<int>()) +
                    ", service " + std::to_string(worker.remoteVersion()) + ")");
            if (outcome == UpdateThreads::Outcome::Switched || outcome == UpdateThreads::Outcome::ImportFailed)
                ctx.out("  rules " + std::to_string(changes.rules) + ", child patterns " +
                        std::to_string(changes.childPatterns) + ", replacements " +
                        std::to_string(changes.replacements) + "; resources stored " + std::to_string(changes.stored) +
                        ", failed " + std::to_string(changes.failed) + ", already current " +
                        std::to_string(changes.skipped));
            ctx.out("  mainext now \"" + mainNow + "\" (" + ResourceCache::wap(mainNow).string() + ")" +
                    (summary["spareLevel"].get<bool>() ? "" : "; the spare cache is copied at the next run"));
            if (!worker.lastError().empty())
                ctx.out("  error: " + worker.lastError());
        }
        if (!ended || outcome == UpdateThreads::Outcome::RequestFailed || outcome == UpdateThreads::Outcome::BadData ||
            outcome == UpdateThreads::Outcome::ImportFailed)
            ctx.exitCode = kFailed;
    });
}

} // namespace morvane::cli
