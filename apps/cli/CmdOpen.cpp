/*
 * Registers the "open" command, which hands a decoded text to runResultPage with options that
 * mirror a scan. The parsed options land in a shared ResultPageInput that is copied inside the
 * callback, so the stored values are never changed. Each --answer value is passed on, in order, as
 * a scripted dialog button.
 */
#include "CliContext.h"
#include "Commands.h"
#include "ResultPageRun.h"

namespace morvane::cli {

void addOpenCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd =
        app.add_subcommand("open", "Show the result page of a text: kind, page address, summary, history id");
    auto input = std::make_shared<ResultPageInput>();
    auto answers = std::make_shared<std::vector<std::string>>();
    cmd->add_option("text", input->text, "The decoded text")->required();
    cmd->add_option("--code-type", input->codeType, "qrcode (default) or onedcode")
        ->check(CLI::IsMember({"qrcode", "onedcode"}));
    cmd->add_flag("--from-scan", input->fromScan, "As just scanned: record history and the scan report");
    cmd->add_flag("--typed", input->typed, "Typed by hand (a barcode; implies --from-scan and onedcode)");
    cmd->add_option("--answer", *answers, "Button chosen at the next dialog (repeatable)");
    cmd->callback([&ctx, input, answers] {
        ResultPageInput in = *input;
        // --typed forces fromScan on and turns qrcode into onedcode; an explicit --code-type
        // qrcode cannot be told apart from the default, so it is switched too.
        if (in.typed) {
            in.fromScan = true;
            if (in.codeType == "qrcode")
                in.codeType = "onedcode";
        }
        runResultPage(ctx, in, *answers);
    });
}

} // namespace morvane::cli
