// morvaneqr scan FILE...: each decoded code opens the result page as a camera scan does,
// and the page records it in history.
#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"
#include "FileDecode.h"
#include "ResultPageRun.h"

#include "platform/Environment.h"
#include "store/DB.h"

namespace morvane::cli {

void addScanCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("scan", "Decode pictures and open the result page of each code, as a scan does");
    auto files = std::make_shared<std::vector<std::string>>();
    cmd->add_option("files", *files, "PNG or JPEG pictures")->required();
    cmd->callback([&ctx, files] {
        if (!ctx.openStore())
            return;
        CliEvents events(ctx, {});
        events.install();
        nlohmann::json out = nlohmann::json::array();
        // any becomes true once a file decodes; recorded stays true only while every history write
        // succeeds.
        bool any = false, recorded = true;
        for (const auto& file : *files) {
            FileDecode d = decodeFile(file);
            // An undecodable file is reported, as a JSON entry or through ctx.fail, and the loop
            // moves on to the next file.
            if (!d.text) {
                std::string why = d.error.empty() ? "no code found" : d.error;
                if (ctx.json)
                    out.push_back({{"file", file}, {"error", why}});
                else
                    ctx.fail(file + ": " + why);
                continue;
            }
            any = true;
            // The file header appears only when more than one file is given.
            if (!ctx.json && files->size() > 1)
                ctx.out("file: " + file);
            ResultPageInput input;
            input.text = *d.text;
            input.codeType = d.codeType;
            input.fromScan = true;
            // A single events object is shared by every file's result page.
            nlohmann::json r = openResultPage(ctx, input, events);
            r["file"] = file;
            r["codeType"] = d.codeType;
            r["text"] = *d.text;
            if (ctx.json)
                out.push_back(r);
            else
                printScannedPage(ctx, r);
            // reportHistoryWrite is called before the && so that it runs for each file even after
            // an earlier failure.
            recorded = reportHistoryWrite(ctx, r) && recorded;
        }
        if (ctx.json)
            ctx.printJson(out);
        // The exit code is set here from both flags: at least one decoded file and all history
        // writes recorded give kOk.
        ctx.exitCode = any && recorded ? kOk : kFailed;
    });
}

} // namespace morvane::cli
