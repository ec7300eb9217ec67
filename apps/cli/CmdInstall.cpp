/*
 * Adds the install command. It reruns the first-run install, then reports what the install left
 * behind: the rule counts after reloading RuleLists, the number of resource files, and their
 * folder.
 */
#include "CliContext.h"
#include "Commands.h"

#include "platform/Environment.h"
#include "scanresult/RuleLists.h"
#include "store/DB.h"
#include "update/BaseSrcManager.h"
#include "update/ResourceCache.h"

namespace morvane::cli {

void addInstallCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd =
        app.add_subcommand("install", "Run the first-run install again: rules, pages and messages from the package");
    cmd->callback([&ctx] {
        ctx.openEnvironment();
        ctx.entered = true;
        // On failure the returned value carries error(), and no counts are reported.
        if (auto done = ctx.runInstall(); !done) {
            ctx.fail("the install did not finish: " + done.error());
            return;
        }
        // The rules are reloaded so the counts come from the freshly installed lists.
        RuleLists::shared().reload();
        const size_t qr = RuleLists::shared().QrCode_Array()->size();
        const size_t oned = RuleLists::shared().OneDCode_Array()->size();
        const size_t files = BaseSrcManager::findAll("").size();
        const std::string folder = ResourceCache::wap("").string();
        if (ctx.json) {
            // mainext is always printed as an empty string.
            ctx.printJson({{"mainext", ""},
                           {"qrcodeRules", qr},
                           {"onedcodeRules", oned},
                           {"resources", files},
                           {"folder", folder},
                           {"ruleSetVersion", ResourceCache::localVersion()}});
        } else {
            ctx.out("installed: " + std::to_string(qr) + " qrcode rules, " + std::to_string(oned) +
                    " onedcode rules, " + std::to_string(files) + " resources in " + folder);
        }
    });
}

} // namespace morvane::cli
