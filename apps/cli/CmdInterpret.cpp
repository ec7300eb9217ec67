/*
 * Adds the interpret command, which runs ScanResult::interpret on one text argument or on each
 * line of standard input. toJson turns a result into an object holding its rule match, child
 * rules, replacements, page, summary and position. print gives a short human form instead. In
 * every case the store is opened and the shared account is looked up before anything is
 * interpreted.
 */
#include "CliContext.h"
#include "Commands.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "scanresult/ScanResult.h"
#include "store/DB.h"

#include <iostream>

namespace morvane::cli {

namespace {

// Optional texts go through optionalText. The child rules and replacements become arrays of small
// objects.
nlohmann::json toJson(const ScanResult& r) {
    nlohmann::json children = nlohmann::json::array();
    for (const auto& c : r.childRegex)
        children.push_back({{"id", c._idStr}, {"pattern", c._regexContent}});
    nlohmann::json replacements = nlohmann::json::array();
    for (const auto& i : r.allInsteadRegex)
        replacements.push_back(
            {{"id", i._idStr}, {"group", i._regexGroupID}, {"name", i._regexReplaceName}, {"owner", i._regexPid}});
    return {{"result", r.result},
            {"code_type", r.code_type},
            {"notFoundType", r.notFoundType},
            {"regex", r.regex},
            {"regexTypeId", r.regexTypeId},
            {"hasChildRegex", r.hasChildRegex},
            {"childRegex", children},
            {"htmlContent", optionalText(r.htmlContent)},
            {"summary", r.summary},
            {"type_en", optionalText(r.type_en)},
            {"type_ch", optionalText(r.type_ch)},
            {"sharetext", r.sharetext},
            {"longitude", r.longitude},
            {"latitude", r.latitude},
            {"allInsteadRegex", replacements}};
}

struct InterpretOptions {
    std::string text;
    std::string codeType = "qrcode";
    bool stdinLines = false;
};

void print(CliContext& ctx, const ScanResult& r) {
    ctx.out("kind:      " + (r.type_en ? *r.type_en + " (" + r.type_ch.value_or("") + ")" : "(none)"));
    ctx.out("page:      " + r.htmlContent.value_or(""));
    ctx.out("summary:   " + r.summary);
    // A result that matched no rule shows (none) in place of its regexTypeId.
    ctx.out("rule:      " + (r.notFoundType ? std::string("(none)") : r.regexTypeId));
    ctx.out(std::string("not found: ") + (r.notFoundType ? "yes" : "no"));
}

// One text per line of standard input, one answer per line out: a JSON object with
// --json, else the text, its kind and its summary separated by tabs.
void interpretLines(CliContext& ctx, const std::string& codeType) {
    std::string line;
    // Empty lines are interpreted too, so every input line gets exactly one answer line.
    while (std::getline(std::cin, line)) {
        // A trailing carriage return is dropped, so lines from CRLF input interpret the same. For
        // example, "abc\r" becomes "abc".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const ScanResult r = ScanResult::interpret(line, codeType);
        if (ctx.json) {
            nlohmann::json j = toJson(r);
            // The input line is added to each answer so that answers can be matched to their
            // lines.
            j["text"] = line;
            ctx.printJsonLine(j);
        } else {
            ctx.out(line + "\t" + (r.type_en ? *r.type_en : "(none)") + "\t" + r.summary);
        }
    }
}

} // namespace

void addInterpretCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("interpret", "Recognise a decoded text: kind, result page, summary");
    auto opts = std::make_shared<InterpretOptions>();
    CLI::Option* textOption = cmd->add_option("text", opts->text, "The decoded text");
    cmd->add_flag("--stdin", opts->stdinLines, "Read one text per line from standard input (one answer per line)");
    cmd->add_option("--code-type", opts->codeType, "qrcode (default) or onedcode")
        ->check(CLI::IsMember({"qrcode", "onedcode"}));
    cmd->callback([&ctx, opts, textOption] {
        // count() is used rather than an empty text, so an explicitly given empty text still
        // counts as given and clashes with --stdin.
        if (opts->stdinLines == (textOption->count() > 0)) {
            ctx.fail("give a text or --stdin (one of them)", kUsage);
            return;
        }
        // When the store cannot be opened, the callback stops here and nothing is interpreted.
        if (!ctx.openStore())
            return;
        Users::shared(); // restores a stored login: pages receive the account values
        if (opts->stdinLines) {
            interpretLines(ctx, opts->codeType);
            return;
        }
        const ScanResult r = ScanResult::interpret(opts->text, opts->codeType);
        if (ctx.json)
            ctx.printJson(toJson(r));
        else
            print(ctx, r);
    });
}

} // namespace morvane::cli
