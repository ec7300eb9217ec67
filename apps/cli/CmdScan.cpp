// morvaneqr scan FILE... and morvaneqr input DIGITS: a decoded or typed code opens the
// result page as a camera scan does, and the page records it in history.
#include "CliContext.h"
#include "CliEvents.h"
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

// Splits typed text into the characters a keyboard would insert one at a time.
std::vector<std::string> keystrokes(const std::string& text) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        keys.push_back(text.substr(i, len));
        i += len;
    }
    return keys;
}

} // namespace

static Registrar scan(41, "scan", "Decode pictures and open the result page of each code, as a scan does", [](CLI::App* cmd, CliContext& ctx) {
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
});

static Registrar input(42, "input", "Take a barcode number typed by hand and open its result page", [](CLI::App* cmd, CliContext& ctx) {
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
        // The field takes the text one keystroke at a time, as typing would.
        size_t position = 0;
        for (const auto& key : keystrokes(*digits)) {
            if (!input.shouldChangeCharacters(position++, 0, key)) {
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
});

} // namespace morvane::cli
