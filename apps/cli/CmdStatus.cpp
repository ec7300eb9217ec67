/*
 * Registers the "status" subcommand, which reports the cache preferences and the row counts of
 * both caches. The main and spare extension names come from the preferences, with the spare
 * defaulting to "tmp". counts() turns each name into per-table counts, and the callback prints the
 * whole report as one JSON object or as aligned text lines.
 */
#include "CliContext.h"
#include "Commands.h"

#include "platform/Environment.h"
#include "store/CacheExtension.h"
#include "store/DB.h"
#include "update/ResourceCache.h"
#include "update/UpdateThreads.h"

namespace morvane::cli {

namespace {
// Row counts of one cache's tables; nothing for a table that does not exist yet.
nlohmann::json counts(Database& db, const std::string& ext) {
    nlohmann::json out = nlohmann::json::object();
    // Each base name is joined to the extension by CacheExtension::table. A table with no name or
    // not yet created maps to null, so "absent" stays distinct from an empty table with 0 rows.
    for (const char* base : {"RegularContentDB", "ChildRegexTableDB", "InsteadRegularTableDB", "baseSrc"}) {
        auto table = CacheExtension::table(base, ext);
        if (!table || !db.tableExists(*table)) {
            out[base] = nullptr;
            continue;
        }
        auto row = db.queryOne("select count(*) as n from " + *table);
        // A count query that returns no row is reported as 0.
        out[base] = row ? row->integer("n") : 0;
    }
    return out;
}
} // namespace

void addStatusCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("status", "Show the caches: extensions, sync state, rule-set version, counts");
    cmd->callback([&ctx] {
        if (!ctx.openStore())
            return;
        auto& prefs = env().preferences();
        auto db = DB::open();
        const std::string mainExt = prefs.getString(ResourceCache::kMainExt);
        const std::string secExt = prefs.getString(ResourceCache::kSecondExt, "tmp");
        // syncdataPending is true whenever any text is stored under the sync-data key.
        nlohmann::json status = {{"appversion", prefs.getString(ResourceCache::kAppVersionKey)},
                                 {"mainext", mainExt},
                                 {"secondext", secExt},
                                 {"syncFlag", prefs.getBool(ResourceCache::kSyncFlag)},
                                 {"syncdataPending", !prefs.getString(ResourceCache::kSyncData).empty()},
                                 {"ruleSetVersion", ResourceCache::localVersion()},
                                 {"service", env().settings().serviceBase()},
                                 {"caches", {{"main", counts(*db, mainExt)}, {"spare", counts(*db, secExt)}}}};
        if (ctx.json) {
            ctx.printJson(status);
            return;
        }
        ctx.out("client version   " + status["appversion"].get<std::string>());
        ctx.out("main cache       \"" + mainExt + "\" (" + ResourceCache::wap(mainExt).string() + ")");
        ctx.out("spare cache      \"" + secExt + "\"" +
                (status["syncFlag"].get<bool>() ? " level with the main one" : " to be copied"));
        ctx.out("rule-set version " + std::to_string(status["ruleSetVersion"].get<int>()));
        ctx.out("service          " + status["service"].get<std::string>());
        for (const char* which : {"main", "spare"}) {
            std::string line = std::string(which) + ":";
            // Pads the label to 17 columns to line up with the lines above: "main:" gets 12
            // spaces.
            while (line.size() < 17)
                line += ' ';
            for (const auto& [table, n] : status["caches"][which].items())
                line += " " + table + "=" + (n.is_null() ? std::string("-") : std::to_string(n.get<int64_t>()));
            ctx.out(line);
        }
    });
}

} // namespace morvane::cli
