/*
 * Adds the feedback command with list and send subcommands, each driving a service screen
 * controller without a window. Callbacks are set on the screen, its action is started, and
 * CliEvents::settle runs the pending work before the outcome is read. A CliUi installed into the
 * environment collects the messages the screen would show. Those messages become either the
 * printed output or the error text. Without a subcommand, feedback lists the first page, as list
 * does with its defaults.
 */
#include "CliContext.h"
#include "CliEvents.h"
#include "CliUi.h"
#include "Commands.h"
#include "MakeForms.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "services/FeedbackEditViewController.h"
#include "services/FeedbackViewController.h"

namespace morvane::cli {

namespace {

// retext is added only when it is non-empty, so entries without an answer have no such key.
nlohmann::json entryJson(const FeedBackMessageDB& e) {
    nlohmann::json j = {{"bid", e.bid},
                        {"category", FeedbackEditViewController::categoryText(e.bid)},
                        {"content", e.content},
                        {"time", e.time},
                        {"phone", e.telePhone}};
    if (!e.retext.empty())
        j["retext"] = e.retext;
    return j;
}

void listFeedback(CliContext& ctx, int start, bool all) {
    ctx.openEnvironment();
    auto ui = CliUi::answering();
    env().facilities().ui = ui;
    FeedbackViewController screen;
    // failed sticks once any load reports a failure. empty is set only when the screen asks to
    // open the editor, and the code reads that as "no feedback yet".
    bool failed = false, empty = false;
    screen.loaded = [&failed](bool ok) { failed = failed || !ok; };
    screen.openEditor = [&empty](std::shared_ptr<FeedbackEditViewController>) { empty = true; };
    screen.start = start;
    screen.load();
    CliEvents::settle();
    // With --all, the next page is requested until loadMore returns false or a load fails,
    // settling after each request.
    while (all && !failed && screen.loadMore())
        CliEvents::settle();
    if (failed)
        return ctx.fail(ui->messages.empty() ? "the feedback list could not be read" : ui->messages.back());
    // The JSON form ignores empty and always prints the total, the start and a possibly empty
    // list.
    if (ctx.json) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : screen.entries)
            list.push_back(entryJson(e));
        ctx.printJson({{"total", screen.total}, {"start", start}, {"list", list}});
        return;
    }
    if (empty) {
        ctx.out("no feedback sent yet (morvaneqr feedback send TEXT --category N)");
        return;
    }
    // For example, one page read with twelve entries in total prints "feedback 5 of 12".
    ctx.out("feedback " + std::to_string(screen.entries.size()) + " of " + std::to_string(screen.total));
    for (const auto& e : screen.entries) {
        ctx.out("");
        ctx.out(FeedbackViewController::entryText(e));
    }
}

struct SendOptions {
    std::string text;
    int category = 0;
    std::optional<std::string> contact;
};

void sendFeedback(CliContext& ctx, const SendOptions& o) {
    ctx.openEnvironment();
    auto ui = CliUi::answering();
    env().facilities().ui = ui;
    // The contact defaults to the stored account number. A given --contact replaces it, even when
    // it is empty.
    FeedbackEditViewController screen(o.contact ? *o.contact : Users::shared().userAccount());
    // The default 0 leaves the screen's own category in place.
    if (o.category > 0)
        screen.category = o.category;
    screen.textField = o.text;
    screen.closeDelayMs = 0;
    std::optional<bool> outcome;
    screen.finished = [&outcome](bool ok) { outcome = ok; };
    screen.submit();
    CliEvents::settle();
    // If finished never fires during the settle, the outcome counts as a failure.
    const bool ok = outcome.value_or(false);
    if (ctx.json)
        ctx.printJson({{"ok", ok}, {"messages", ui->messages}});
    else
        for (const auto& m : ui->messages)
            ctx.out(m);
    if (!ok)
        ctx.fail(ui->messages.empty() ? "the feedback was not sent" : ui->messages.back());
}

} // namespace

void addFeedbackCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("feedback", "List the feedback sent with the service's answers; send feedback");
    cmd->require_subcommand(0, 1);

    // Shared pointers keep these values alive for the callbacks, and the parent callback reads the
    // same ones.
    auto start = std::make_shared<int>(0);
    auto all = std::make_shared<bool>(false);
    auto* list = cmd->add_subcommand("list", "List the feedback sent (five a page) with the service's answers");
    list->add_option("--start", *start, "Offset of the first entry")->check(CLI::NonNegativeNumber);
    list->add_flag("--all", *all, "Read every page");
    list->callback([&ctx, start, all] { listFeedback(ctx, *start, *all); });

    auto opt = std::make_shared<SendOptions>();
    std::string categories;
    // Joins the category names with commas for the help text. For example, three names a, b and c
    // give "a, b, c".
    for (size_t i = 0; i < FeedbackEditViewController::categories().size(); ++i)
        categories += (i ? ", " : "") + FeedbackEditViewController::categories()[i];
    auto* send = cmd->add_subcommand("send", "Send feedback");
    send->add_option("text", opt->text, "What to tell the service")->required();
    send->add_option("--category", opt->category, "Category: " + categories)->check(CLI::Range(1, 6));
    send->add_option("--contact", opt->contact,
                     "E-mail address, telephone number (11 digits or more) or QQ number; default: the account "
                     "number when logged in");
    send->callback([&ctx, opt] { sendFeedback(ctx, *opt); });

    // Acts only when no subcommand was given, so list and send are not followed by a default
    // listing.
    cmd->callback([&ctx, cmd, start, all] {
        if (cmd->get_subcommands().empty())
            listFeedback(ctx, *start, *all);
    });
}

} // namespace morvane::cli
