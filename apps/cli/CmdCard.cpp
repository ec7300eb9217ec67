// card parse TEXT: the card fields a scanned business card (MECARD or vCard) gives, by
// the "namecard" rule of the rules in use.
#include "CliContext.h"
#include "CliEvents.h"
#include "CliUi.h"
#include "Commands.h"
#include "MakeForms.h"

#include "account/Sync.h"
#include "account/Users.h"
#include "create/MakeCardViewController.h"
#include "create/QRCodeCreat.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "scanresult/NameCard.h"
#include "store/CardDB.h"
#include "store/DB.h"

namespace morvane::cli {

namespace {

// The card's fields in the order of a card, with their record names.
const std::vector<std::pair<const char*, std::optional<std::string> CardMessage::*>>& cardFields() {
    // Built once on the first call, this list pairs each record name with a pointer to an optional
    // field of CardMessage. Both printCard and the parse command walk it, so its order sets the
    // printed order and the JSON keys.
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

// The personal card's fields as options of "card edit" and "card from-scan".
struct EditOptions {
    // Each option stays empty unless it is given on the command line, so runEditor overwrites only
    // the editor fields the user named; every other field keeps what the card passed in already
    // holds.
    std::optional<std::string> name, job, tel, company, companyKind, address, email, weibo, im, imKind, url;
};

// The edit and from-scan subcommands both call this, each with its own EditOptions. The IsMember
// checks mean runEditor's kind mappings only ever see the listed words.
void addEditOptions(CLI::App* sub, EditOptions& o) {
    sub->add_option("--name", o.name, "Name");
    sub->add_option("--job", o.job, "Job title");
    sub->add_option("--tel", o.tel, "Telephone (digits)");
    sub->add_option("--company", o.company, "Company or school");
    sub->add_option("--company-kind", o.companyKind, "公司 or 学校")->check(CLI::IsMember({"公司", "学校"}));
    sub->add_option("--address", o.address, "Address");
    sub->add_option("--email", o.email, "E-mail address");
    sub->add_option("--weibo", o.weibo, "Microblog address");
    sub->add_option("--im", o.im, "Instant-messaging id");
    sub->add_option("--im-kind", o.imKind, "QQ, MSN or 微信")->check(CLI::IsMember({"QQ", "MSN", "微信"}));
    sub->add_option("--url", o.url, "Web address");
}

// The first card CardDB returns is taken as the personal card. When nothing is stored the result
// is nullopt, which show and delete report as having no card.
std::optional<CardMessage> storedCard() {
    auto cards = CardDB::getDataArray();
    if (cards.empty())
        return std::nullopt;
    return cards.front();
}

// JSON output carries every field, absent ones through optionalText, plus the code content. Text
// output skips absent or empty fields and ends with the content line.
void printCard(CliContext& ctx, const CardMessage& card) {
    const std::string content = MakeCardViewController::storedContent(card);
    if (ctx.json) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [name, field] : cardFields())
            out[name] = optionalText(card.*field);
        out["content"] = content;
        ctx.printJson(out);
        return;
    }
    for (const auto& [name, field] : cardFields())
        if (const auto& value = card.*field; value && !value->empty())
            ctx.out(std::string(name) + ": " + *value);
    ctx.out("code: " + content);
}

// Runs the editor on `card` with the options applied, and saves.
void runEditor(CliContext& ctx, std::optional<CardMessage> card, bool fromScan, const EditOptions& o) {
    // The answering UI is installed as a facility before the editor is built. Any dialog the
    // editor raises is answered, and its messages are collected; the last one becomes the failure
    // text.
    auto ui = CliUi::answering();
    env().facilities().ui = ui;
    // The second flag is true only when edit passes a stored card. from-scan always passes false
    // there and true as the third flag.
    MakeCardViewController editor(card, card.has_value() && !fromScan, fromScan);
    if (o.companyKind)
        editor.identityKindChosen(*o.companyKind == "学校" ? 2 : 1);
    if (o.imKind)
        editor.noteKindChosen(*o.imKind == "QQ" ? 1 : *o.imKind == "MSN" ? 2 : 3);
    // The table pairs each option with the editor field it fills. --im always fills qqField,
    // whichever --im-kind was chosen.
    const std::pair<const std::optional<std::string>*, std::string*> fields[] = {
        {&o.name, &editor.nameField},       {&o.job, &editor.jobField},         {&o.tel, &editor.phoneField},
        {&o.company, &editor.companyField}, {&o.address, &editor.addressField}, {&o.email, &editor.emailField},
        {&o.weibo, &editor.weiboField},     {&o.im, &editor.qqField},           {&o.url, &editor.urlField}};
    for (const auto& [option, field] : fields)
        if (*option)
            *field = **option;
    // Pending loop work is settled before the result is checked, so messages raised during the
    // save are in ui->messages by then.
    const bool saved = editor.makeUpCard();
    CliEvents::settle();
    if (!saved)
        return ctx.fail(ui->messages.empty() ? "the card was not saved" : ui->messages.back());
    printCard(ctx, editor.cardMessage);
}

} // namespace

static void fillCardCommand(CLI::App* cmd, CliContext& ctx) {
    // With a positive count, CLI11 requires exactly one of parse, show, edit, delete or from-scan.
    cmd->require_subcommand(1);
    // The text is held in a shared_ptr so it outlives this function; CLI11 fills it and the
    // callback reads it later.
    auto text = std::make_shared<std::string>();
    auto* parse = cmd->add_subcommand("parse", "Print the card fields a scanned card text gives");
    parse->add_option("text", *text, "The scanned text (MECARD:... or BEGIN:VCARD...)")->required();
    parse->callback([&ctx, text] {
        ctx.enterClient();
        // A missing card here means no "namecard" rule applies. A text matching no fields still
        // yields a card, only with every field empty.
        auto card = NameCard::nameCard(*text);
        if (!card) {
            ctx.fail("the rules in use hold no \"namecard\" rule");
            return;
        }
        // JSON output succeeds even when every field is empty. Text output fails when no field is
        // present, though it does print fields that are present but empty.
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

static void addPersonalCardCommands(CLI::App* cmd, CliContext& ctx) {
    auto png = std::make_shared<std::string>();
    auto* show = cmd->add_subcommand("show", "Show the personal card and its code content");
    show->add_option("--png", *png, "Also write the card's code as a PNG picture to this file");
    show->callback([&ctx, png] {
        if (!ctx.openStore())
            return;
        // As the card screen does: the account's card first (a logged-in user's other
        // machine may have changed it); without it, or when the pull fails, the stored one.
        Users::shared();
        // Settling the loop after the pull lets it finish updating the store before storedCard
        // reads it.
        std::make_shared<Sync>()->pullNameCard();
        CliEvents::settle();
        auto card = storedCard();
        if (!card)
            return ctx.fail("您还没有创建自己的二维码名片，赶快点击新建名片吧!");
        // A PNG is written only when --png is non-empty. A return of zero or less from qrcodecreat
        // counts as failure, and then the card is not printed.
        if (!png->empty() && QRCodeCreat::qrcodecreat(MakeCardViewController::storedContent(*card), *png) <= 0)
            return ctx.fail("the code could not be written to " + *png);
        printCard(ctx, *card);
    });

    auto edit = std::make_shared<EditOptions>();
    auto* editCmd = cmd->add_subcommand("edit", "Create or change the personal card");
    addEditOptions(editCmd, *edit);
    editCmd->callback([&ctx, edit] {
        if (ctx.openStore())
            runEditor(ctx, storedCard(), false, *edit);
    });

    auto* del = cmd->add_subcommand("delete", "Delete the personal card");
    del->callback([&ctx] {
        if (!ctx.openStore())
            return;
        auto card = storedCard();
        if (!card)
            return ctx.fail("您还没有创建自己的二维码名片，赶快点击新建名片吧!");
        // The local record is removed first; if that fails, nothing is synchronised and no
        // deletion is reported.
        if (!CardDB::delWithCardMessage(*card))
            return ctx.fail("the card could not be deleted");
        // The local deletion stands whatever the synchronisation answers.
        std::make_shared<Sync>()->syncNameCard();
        CliEvents::settle();
        if (ctx.json)
            ctx.printJson({{"deleted", true}});
        else
            ctx.out("deleted");
    });

    auto text = std::make_shared<std::string>();
    // This has its own EditOptions, separate from edit's, because CLI11 binds each subcommand's
    // options to the object given.
    auto scan = std::make_shared<EditOptions>();
    auto* fromScan = cmd->add_subcommand("from-scan", "Make the personal card from a scanned card's text");
    fromScan->add_option("text", *text, "The scanned text (MECARD:... or BEGIN:VCARD...)")->required();
    addEditOptions(fromScan, *scan);
    fromScan->callback([&ctx, text, scan] {
        if (!ctx.openStore())
            return;
        auto card = NameCard::nameCard(*text);
        if (!card)
            return ctx.fail("the rules in use hold no \"namecard\" rule");
        // The parsed card goes in with fromScan true, so the editor's stored-card flag is false
        // even when a personal card already exists.
        runEditor(ctx, *card, true, *scan);
    });
}

void addCardCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd =
        app.add_subcommand("card", "Business cards: the personal card (show, edit, delete, from a scan); read a "
                                   "scanned card's fields");
    // parse is registered before the personal-card subcommands, so it is listed first in the
    // command's help.
    fillCardCommand(cmd, ctx);
    addPersonalCardCommands(cmd, ctx);
}

} // namespace morvane::cli
