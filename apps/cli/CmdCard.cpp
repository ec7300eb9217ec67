// card parse TEXT: the card fields a scanned business card (MECARD or vCard) gives, by
// the "namecard" rule of the rules in use.
#include "CliContext.h"
#include "Commands.h"

#include "scanresult/NameCard.h"

namespace morvane::cli {

namespace {

// The card's fields in the order of a card, with their record names.
const std::vector<std::pair<const char*, std::optional<std::string> CardMessage::*>>& cardFields() {
    static const std::vector<std::pair<const char*, std::optional<std::string> CardMessage::*>> list{
        {"nameCard", &CardMessage::nameCard},
        {"jobCard", &CardMessage::jobCard},
        {"companyCard", &CardMessage::companyCard},
        {"phoneNumCard", &CardMessage::phoneNumCard},
        {"phone", &CardMessage::phone},
        {"fax", &CardMessage::fax},
        {"emailCard", &CardMessage::emailCard},
        {"URLCard", &CardMessage::URLCard},
        {"weiboCard", &CardMessage::weiboCard},
        {"addressCard", &CardMessage::addressCard},
        {"zip", &CardMessage::zip},
        {"nickName", &CardMessage::nickName},
        {"qqCard", &CardMessage::qqCard},
        {"note", &CardMessage::note},
    };
    return list;
}

} // namespace

static void fillCardCommand(CLI::App* cmd, CliContext& ctx) {
    cmd->require_subcommand(1);
    auto text = std::make_shared<std::string>();
    auto* parse = cmd->add_subcommand("parse", "Print the card fields a scanned card text gives");
    parse->add_option("text", *text, "The scanned text (MECARD:... or BEGIN:VCARD...)")->required();
    parse->callback([&ctx, text] {
        ctx.enterClient();
        auto card = NameCard::nameCard(*text);
        if (!card) {
            ctx.fail("the rules in use hold no \"namecard\" rule");
            return;
        }
        if (ctx.json) {
            nlohmann::json out = nlohmann::json::object();
            for (const auto& [name, field] : cardFields())
                out[name] = optionalText((*card).*field);
            ctx.printJson(out);
            return;
        }
        bool any = false;
        for (const auto& [name, field] : cardFields())
            if (const auto& value = (*card).*field) {
                ctx.out(std::string(name) + ": " + *value);
                any = true;
            }
        if (!any)
            ctx.fail("no card field found in the text");
    });
}

void addCardCommand(CLI::App& app, CliContext& ctx) {
    fillCardCommand(app.add_subcommand("card", "Business cards: read the fields of a scanned card"), ctx);
}

} // namespace morvane::cli
