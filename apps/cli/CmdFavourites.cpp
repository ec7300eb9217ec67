/*
 * Adds the favourites command. Its other subcommands come from addScanListCommand over
 * CollectionDB, and add keeps a text as a favourite. add interprets the text as a scan would,
 * trims the summary, and fills a ScanData with fallbacks taken from the plain-text type before
 * inserting it. The outcome is then told apart in three ways: added, refused as already present,
 * or failed with a write error.
 */
#include "Commands.h"
#include "ScanListCommand.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Text.h"
#include "scanresult/ScanResult.h"
#include "scanresult/ScanType.h"
#include "store/CollectionDB.h"
#include "store/DB.h"

namespace morvane::cli {

namespace {
struct AddOptions {
    std::string text;
    std::string codeType = "qrcode";
};
} // namespace

void addFavouritesCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("favourites", "List, add and delete favourites");
    addScanListCommand<CollectionDB>(cmd, ctx);
    auto opts = std::make_shared<AddOptions>();
    auto* add = cmd->add_subcommand("add", "Keep a text as a favourite (recognised like a scan)");
    add->add_option("text", opts->text, "The content")->required();
    add->add_option("--code-type", opts->codeType, "qrcode (default) or onedcode")
        ->check(CLI::IsMember({"qrcode", "onedcode"}));
    add->callback([&ctx, opts] {
        if (!ctx.openStore())
            return;
        if (text::isEmpty(opts->text)) {
            ctx.fail("nothing to keep: the text is empty");
            return;
        }
        // The returned instance is unused; the call is made for the effect of creating the shared
        // instance before interpreting.
        Users::shared();
        ScanResult r = ScanResult::interpret(opts->text, opts->codeType);
        // No page runs here, so the page title never arrives: the summary drops it.
        std::string summary = text::replaceAll(r.summary, "$title$", "");
        // Commas left at either end are trimmed. For example, "$title$,Price 3" becomes ",Price 3"
        // after the replacement, then "Price 3".
        summary = text::stripWithStartString(text::stripWithEndString(summary, ","), ",");
        const ScanType fallback = ScanType::textType();
        ScanData d;
        d.scanCode = opts->text;
        // Each kind field falls back on its own to the plain-text kind when the result has none.
        d.scanType = r.type_en ? r.type_en : fallback.type_en;
        d.scanType_ch = r.type_ch ? r.type_ch : fallback.type_ch;
        // When trimming leaves nothing, the text itself serves as the summary.
        d.summary = summary.empty() ? opts->text : summary;
        d.codeType = opts->codeType;
        const bool added = CollectionDB::insertWithCollectionData(d);
        // A refusal leaves no write error behind; a failed write does.
        const std::string error = added ? "" : CollectionDB::lastWriteError();
        // The JSON is printed even when nothing was added, with added set to false.
        if (ctx.json) {
            nlohmann::json out = {{"added", added}, {"kind", *d.scanType_ch}, {"summary", *d.summary}};
            if (!error.empty())
                out["error"] = error;
            ctx.printJson(out);
        } else if (added) {
            ctx.out("收藏成功 (" + *d.scanType_ch + "): " + *d.summary);
        }
        // The write error is checked first, so a failed write is not mistaken for a duplicate.
        // Both cases end in ctx.fail.
        if (!error.empty())
            ctx.fail("收藏失败: the favourite could not be written: " + error);
        else if (!added)
            ctx.fail("不能重复收藏信息: this content is already a favourite");
    });
}

} // namespace morvane::cli
