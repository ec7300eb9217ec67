// morvaneqr input DIGITS: a barcode number typed by hand goes through the manual entry
// screen and opens its result page, which records it in history.
#include "CliContext.h"
#include "CliEvents.h"
#include "CliUi.h"
#include "Commands.h"
#include "ResultPageRun.h"

#include "ScanComponent/InputViewController.h"
#include "platform/Environment.h"

namespace morvane::cli {

void addInputCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("input", "Take a barcode number typed by hand and open its result page");
    auto digits = std::make_shared<std::string>();
    cmd->add_option("digits", *digits, "The barcode number (at least 8 digits)")->required();
    cmd->callback([&ctx, digits] {
        if (!ctx.openStore())
            return;
        // The entry screen's own messages are reported as the command's error.
        auto ui = CliUi::answering();
        env().facilities().ui = ui;
        InputViewController input;
        std::optional<ResultPageInput> page;
        input.openResultPage = [&](const std::string& codeType, const std::string& text, bool isNoAuto) {
            page = ResultPageInput{text, codeType, true, isNoAuto};
        };
        // The entry screen's keyboard has digits only; spaces between groups are dropped.
        std::string typed;
        for (const char c : *digits) {
            if (c == ' ')
                continue;
            if (c < '0' || c > '9') {
                ctx.fail("a barcode number holds digits only: \"" + *digits + "\"");
                return;
            }
            typed += c;
        }
        // The field takes the text one keystroke at a time, as typing would.
        size_t position = 0;
        for (const char key : typed) {
            if (!input.shouldChangeCharacters(position++, 0, std::string(1, key))) {
                ctx.fail("the number is too long: at most " + std::to_string(InputViewController::kLimit - 1) +
                         " characters");
                return;
            }
        }
        input.searchClick();
        if (!page) {
            ctx.fail(ui->alerts.empty()                ? "the number was refused"
                     : ui->alerts.back().title.empty() ? ui->alerts.back().message
                                                       : ui->alerts.back().title + ": " + ui->alerts.back().message);
            return;
        }
        CliEvents events(ctx, {});
        events.install();
        nlohmann::json r = openResultPage(ctx, *page, events);
        r["codeType"] = page->codeType;
        r["text"] = page->text;
        if (ctx.json)
            ctx.printJson(r);
        else
            printScannedPage(ctx, r);
        reportHistoryWrite(ctx, r);
    });
}

} // namespace morvane::cli
