// morvaneqr scan FILE... and morvaneqr input DIGITS: a decoded or typed code opens the
// result page as a camera scan does, and the page records it in history.
#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"
#include "FileDecode.h"
#include "ResultPageRun.h"

#include "ScanComponent/InputViewController.h"
#include "platform/Environment.h"
#include "store/DB.h"

namespace morvane::cli {

namespace {

// Keeps the messages a screen shows, so the command can print them.
class MessageUi : public NullUi {
public:
    std::vector<std::string> messages;
    void alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
               const std::vector<std::string>& others, std::function<void(int)> done) override {
        messages.push_back(title.empty() ? message : title + ": " + message);
        NullUi::alert(title, message, cancel, others, std::move(done));
    }
};

bool openStore(CliContext& ctx) {
    ctx.enterClient();
    if (!DB::open()) {
        ctx.fail("the shared database cannot be opened in " + env().paths().documents.string());
        return false;
    }
    return true;
}

// The code, then what its result page showed.
void print(CliContext& ctx, const nlohmann::json& r) {
    ctx.out("code: " + r["codeType"].get<std::string>() + " " + r["text"].get<std::string>());
    printResultPage(ctx, r);
}

} // namespace

void addScanCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("scan", "Decode pictures and open the result page of each code, as a scan does");
    auto files = std::make_shared<std::vector<std::string>>();
    cmd->add_option("files", *files, "PNG or JPEG pictures")->required();
    cmd->callback([&ctx, files] {
        if (!openStore(ctx))
            return;
        CliEvents events(ctx, {});
        events.install();
        nlohmann::json out = nlohmann::json::array();
        bool any = false, recorded = true;
        for (const auto& file : *files) {
            FileDecode d = decodeFile(file);
            if (!d.text) {
                std::string why = d.error.empty() ? "no code found" : d.error;
                if (ctx.json)
                    out.push_back({{"file", file}, {"error", why}});
                else
                    ctx.fail(file + ": " + why);
                continue;
            }
            any = true;
            if (!ctx.json && files->size() > 1)
                ctx.out("file: " + file);
            ResultPageInput input;
            input.text = *d.text;
            input.codeType = d.codeType;
            input.fromScan = true;
            nlohmann::json r = openResultPage(ctx, input, events);
            r["file"] = file;
            r["codeType"] = d.codeType;
            r["text"] = *d.text;
            if (ctx.json)
                out.push_back(r);
            else
                print(ctx, r);
            recorded = reportHistoryWrite(ctx, r) && recorded;
        }
        if (ctx.json)
            ctx.printJson(out);
        ctx.exitCode = any && recorded ? kOk : kFailed;
    });
}

void addInputCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("input", "Take a barcode number typed by hand and open its result page");
    auto digits = std::make_shared<std::string>();
    cmd->add_option("digits", *digits, "The barcode number (at least 8 digits)")->required();
    cmd->callback([&ctx, digits] {
        if (!openStore(ctx))
            return;
        // The entry screen's own messages are reported as the command's error.
        auto ui = std::make_shared<MessageUi>();
        env().setUi(ui);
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
            ctx.fail(ui->messages.empty() ? "the number was refused" : ui->messages.back());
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
            print(ctx, r);
        reportHistoryWrite(ctx, r);
    });
}

} // namespace morvane::cli
