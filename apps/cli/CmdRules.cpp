/*
 * Registers "rules" with two subcommands, one of which must be given. "list" prints the
 * recognition rules of each code type from one cache table, in text or as one flat JSON array.
 * "check" runs checkRules over the main cache and, when its table exists, the "tmp" cache, and
 * sets kFailed whenever any problem is found. A shared RulesOptions carries the options of "list".
 */
#include "CliContext.h"
#include "Commands.h"

#include "platform/Environment.h"
#include "scanresult/RegularContent.h"
#include "scanresult/RuleCheck.h"
#include "store/CacheExtension.h"
#include "store/DB.h"

namespace morvane::cli {

namespace {
struct RulesOptions {
    std::string codeType;
    std::string cache;
    // Needed because "" is itself a valid cache extension: this flag is what tells an explicit
    // empty --cache apart from no --cache at all.
    bool cacheGiven = false;
};
} // namespace

void addRulesCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("rules", "Show and check the recognition rules");
    cmd->require_subcommand(1);
    auto opts = std::make_shared<RulesOptions>();

    auto* list = cmd->add_subcommand("list", "List the rules in the order interpretation tries them");
    list->add_option("--code-type", opts->codeType, "qrcode or onedcode (default: both)")
        ->check(CLI::IsMember({"qrcode", "onedcode"}));
    list->add_option("--cache", opts->cache, "Cache extension: \"\" or tmp (default: the cache in use)")
        ->check(CLI::IsMember({"", "tmp"}))
        ->each([opts](const std::string&) { opts->cacheGiven = true; });
    list->callback([&ctx, opts] {
        if (!ctx.openStore())
            return;
        const std::string ext = opts->cacheGiven ? opts->cache : CacheExtension::main();
        nlohmann::json out = nlohmann::json::array();
        // Without --code-type both types are listed, qrcode first.
        std::vector<std::string> types = opts->codeType.empty() ? std::vector<std::string>{"qrcode", "onedcode"}
                                                                : std::vector<std::string>{opts->codeType};
        for (const auto& type : types) {
            auto rules = RegularContent::findRegularContentsWithCodeType(type, ext);
            if (!ctx.json)
                ctx.out(type + " (" + std::to_string(rules.size()) + " rules, cache \"" + ext + "\")");
            for (const auto& r : rules) {
                if (ctx.json) {
                    out.push_back({{"id", r._idStr},
                                   {"order", r._order},
                                   {"codeType", type},
                                   {"kind", r._type_en},
                                   {"kindName", r._type_ch},
                                   {"pattern", r._regex},
                                   {"page", r._htmlContent},
                                   {"summary", r._summary},
                                   {"version", r._version}});
                } else {
                    char order[16];
                    // The order number is right-aligned in six columns, e.g. 42 becomes "    42".
                    std::snprintf(order, sizeof order, "%6d", r._order);
                    std::string kind = r._type_en + "/" + r._type_ch;
                    ctx.out("  " + r._idStr + " " + order + "  " + kind + "  " + r._regex);
                }
            }
        }
        // The JSON array holds the rules of all listed types together, and each entry carries its
        // codeType so the types can be told apart.
        if (ctx.json)
            ctx.printJson(out);
    });

    auto* check = cmd->add_subcommand("check", "Report rule patterns that do not compile and orphaned rows");
    check->callback([&ctx] {
        ctx.enterClient();
        nlohmann::json out = nlohmann::json::array();
        size_t count = 0;
        // The main cache, named by an empty extension, is checked first, then "tmp".
        for (const std::string& ext : {std::string(), std::string("tmp")}) {
            auto db = DB::open();
            // "tmp" is skipped only when the database opened and lacks that table; if opening
            // fails, the check still runs.
            if (ext == "tmp" && db && !db->tableExists("RegularContentDBtmp"))
                continue; // the spare cache is only built by the first update
            for (const auto& p : checkRules(ext)) {
                ++count;
                if (ctx.json)
                    out.push_back({{"cache", ext}, {"table", p.table}, {"id", p.id}, {"problem", p.message}});
                else
                    ctx.out(p.table + (p.id.empty() ? "" : " " + p.id) + ": " + p.message);
            }
        }
        if (ctx.json)
            ctx.printJson(out);
        else if (count == 0)
            ctx.out("no problems found");
        // Any problem found sets kFailed, in JSON mode as well as in text mode.
        if (count)
            ctx.exitCode = kFailed;
    });
}

} // namespace morvane::cli
