/*
 * Registers "settings", which opens the environment and prints each effective setting with its
 * value and source. In JSON the entries are keyed by name, and a derived serviceBase is added. The
 * text form first prints the home, resources and service paths, then one padded line per entry.
 */
#include "CliContext.h"
#include "Commands.h"

#include "platform/Environment.h"

namespace morvane::cli {

void addSettingsCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("settings", "Show the effective settings (secrets masked)");
    cmd->callback([&ctx] {
        ctx.openEnvironment();
        const auto& s = env().settings();
        auto entries = s.effective();
        if (ctx.json) {
            nlohmann::json out = nlohmann::json::object();
            for (const auto& e : entries)
                out[e.key] = {{"value", e.value}, {"source", e.source}};
            // This is assigned after the entries, so it replaces any entry that is also keyed
            // "serviceBase".
            out["serviceBase"] = {{"value", s.serviceBase()}, {"source", "derived"}};
            ctx.printJson(out);
            return;
        }
        ctx.out("home       " + env().paths().home.string());
        ctx.out("resources  " + env().paths().resources.string());
        ctx.out("service    " + s.serviceBase());
        for (const auto& e : entries) {
            std::string key = e.key;
            // Keys are padded to 22 columns and longer keys are left whole; "port" gets 18 spaces
            // added.
            key.resize(std::max<size_t>(key.size(), 22), ' ');
            ctx.out(key + " " + (e.value.empty() ? "(empty)" : e.value) + "   [" + e.source + "]");
        }
    });
}

} // namespace morvane::cli
