#include "CliContext.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "scanresult/ScanResult.h"
#include "store/DB.h"

namespace morvane::cli {

namespace {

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
};

} // namespace

static Registrar interpret(30, "interpret", "Recognise a decoded text: kind, result page, summary", [](CLI::App* cmd, CliContext& ctx) {
    auto opts = std::make_shared<InterpretOptions>();
    cmd->add_option("text", opts->text, "The decoded text")->required();
    cmd->add_option("--code-type", opts->codeType, "qrcode (default) or onedcode")
        ->check(CLI::IsMember({"qrcode", "onedcode"}));
    cmd->callback([&ctx, opts] {
        ctx.enterClient();
        if (!DB::open()) {
            ctx.fail("the shared database cannot be opened in " + env().paths().documents.string());
            return;
        }
        Users::shared(); // restores a stored login: pages receive the account values
        ScanResult r = ScanResult::interpret(opts->text, opts->codeType);
        if (ctx.json) {
            ctx.printJson(toJson(r));
            return;
        }
        ctx.out("kind:      " + (r.type_en ? *r.type_en + " (" + r.type_ch.value_or("") + ")" : "(none)"));
        ctx.out("page:      " + r.htmlContent.value_or(""));
        ctx.out("summary:   " + r.summary);
        ctx.out("rule:      " + (r.notFoundType ? std::string("(none)") : r.regexTypeId));
        ctx.out(std::string("not found: ") + (r.notFoundType ? "yes" : "no"));
    });
});

} // namespace morvane::cli
