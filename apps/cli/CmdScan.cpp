// morvaneqr scan FILE... and morvaneqr input DIGITS: a decoded or typed code is
// interpreted and recorded in history as a scan is.
#include "CliContext.h"
#include "FileDecode.h"

#include "ScanComponent/InputViewController.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Text.h"
#include "scanresult/ScanResult.h"
#include "store/DB.h"
#include "store/HistoryDB.h"

namespace morvane::cli {

namespace {

// Keeps the messages a controller shows, so the command can print them.
class MessageUi : public NullUi {
public:
    std::vector<std::string> messages;
    void alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
               const std::vector<std::string>& others, std::function<void(int)> done) override {
        messages.push_back(title.empty() ? message : title + ": " + message);
        NullUi::alert(title, message, cancel, others, std::move(done));
    }
};

// Interprets the code and writes its history record. Without a page to give a title,
// "$title$" in the summary becomes the kind name and a colon, as when a result page is
// left before its title arrived.
nlohmann::json record(const std::string& codeType, const std::string& text) {
    ScanResult r = ScanResult::interpret(text, codeType);
    std::string summary = r.summary;
    if (r.type_ch)
        summary = text::replaceAll(summary, "$title$", *r.type_ch + ":");
    ScanData data;
    data.scanCode = text;
    data.scanType = r.type_en;
    data.scanType_ch = r.type_ch;
    data.summary = summary;
    data.codeType = codeType;
    int64_t id = HistoryDB::insertWithHistoryData(data);
    return {{"codeType", codeType},
            {"text", text},
            {"kind", r.type_en ? nlohmann::json(*r.type_en) : nlohmann::json()},
            {"kindName", r.type_ch ? nlohmann::json(*r.type_ch) : nlohmann::json()},
            {"page", r.htmlContent ? nlohmann::json(*r.htmlContent) : nlohmann::json()},
            {"summary", summary},
            {"historyId", id}};
}

void print(CliContext& ctx, const nlohmann::json& r) {
    ctx.out("code type: " + r["codeType"].get<std::string>());
    ctx.out("text:      " + r["text"].get<std::string>());
    ctx.out("kind:      " + (r["kind"].is_null() ? std::string("(none)")
                                                 : r["kind"].get<std::string>() + " (" +
                                                       r["kindName"].get<std::string>() + ")"));
    ctx.out("page:      " + (r["page"].is_null() ? std::string() : r["page"].get<std::string>()));
    ctx.out("summary:   " + r["summary"].get<std::string>());
    ctx.out("history:   " + std::to_string(r["historyId"].get<int64_t>()));
}

bool openStore(CliContext& ctx) {
    ctx.enterClient();
    if (!DB::open()) {
        ctx.fail("the shared database cannot be opened in " + env().paths().documents.string());
        return false;
    }
    Users::shared(); // restores a stored login: the record goes to the store in use
    return true;
}

} // namespace

static Registrar scan(41, [](CLI::App& app, CliContext& ctx) {
    auto files = std::make_shared<std::vector<std::string>>();
    auto* cmd = app.add_subcommand("scan", "Decode pictures, recognise each code and record it in history");
    cmd->add_option("files", *files, "PNG or JPEG pictures")->required();
    cmd->callback([&ctx, files] {
        if (!openStore(ctx))
            return;
        nlohmann::json out = nlohmann::json::array();
        bool any = false;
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
            nlohmann::json r = record(d.codeType, *d.text);
            r["file"] = file;
            if (ctx.json) {
                out.push_back(r);
            } else {
                if (files->size() > 1)
                    ctx.out("file:      " + file);
                print(ctx, r);
            }
        }
        if (ctx.json)
            ctx.printJson(out);
        ctx.exitCode = any ? kOk : kFailed;
    });
});

static Registrar input(42, [](CLI::App& app, CliContext& ctx) {
    auto digits = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("input", "Take a barcode number typed by hand, recognise it and record it");
    cmd->add_option("digits", *digits, "The barcode number (at least 8 digits)")->required();
    cmd->callback([&ctx, digits] {
        if (!openStore(ctx))
            return;
        auto ui = std::make_shared<MessageUi>();
        env().setUi(ui);
        InputViewController input;
        std::optional<nlohmann::json> result;
        input.openResultPage = [&](const std::string& codeType, const std::string& text, bool) {
            result = record(codeType, text);
        };
        // The field takes the text one keystroke at a time, as typing would.
        size_t position = 0;
        bool refused = false;
        for (size_t i = 0; i < digits->size() && !refused;) {
            size_t len = 1;
            const unsigned char c = static_cast<unsigned char>((*digits)[i]);
            if (c >= 0xF0) len = 4;
            else if (c >= 0xE0) len = 3;
            else if (c >= 0xC0) len = 2;
            refused = !input.shouldChangeCharacters(position++, 0, digits->substr(i, len));
            i += len;
        }
        if (refused) {
            ctx.fail("the number is too long: at most " + std::to_string(InputViewController::kLimit - 1) +
                     " characters");
            return;
        }
        input.searchClick();
        if (!result) {
            ctx.fail(ui->messages.empty() ? "the number was refused" : ui->messages.back());
            return;
        }
        if (ctx.json)
            ctx.printJson(*result);
        else
            print(ctx, *result);
    });
});

} // namespace morvane::cli
